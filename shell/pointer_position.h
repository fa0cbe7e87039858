// The pointer's place as the window system knows it, before the saver takes
// the mouse.
#ifndef SORVANE_POINTER_POSITION_H
#define SORVANE_POINTER_POSITION_H

// Makes the window system's record of the pointer's place the place where
// it really is, without moving it. Where that record starts out wrong (Wine
// starts it at 0,0 and learns the real place from the pointer's first event
// in a window of its own), the first event would otherwise reach the
// full-screen mouse as a move from the wrong place to the real one, and end
// the run though nobody moved the mouse.
void settle_pointer_position(void);

#endif
