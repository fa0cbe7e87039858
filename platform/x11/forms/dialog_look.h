// How our dialogs and message boxes look: the font and the colours, shared
// with the tests that look for our text on the screen.
#ifndef SORVANE_PLATFORM_DIALOG_LOOK_H
#define SORVANE_PLATFORM_DIALOG_LOOK_H

// The face a template names as "MS Shell Dlg" (or gives no font for) is the
// system's sans-serif face; sizes are points at 96 dots per inch.
#define DIALOG_FONT_FAMILY "sans-serif"
#define DIALOG_FONT_DPI 96.0
#define DIALOG_FONT_POINTS 8

// Colours as 0xRRGGBB.
#define DIALOG_FACE_COLOUR 0xF0F0F0u
#define DIALOG_TEXT_COLOUR 0x000000u
#define BUTTON_FACE_COLOUR 0xE1E1E1u
#define BUTTON_PRESSED_COLOUR 0xCCE4F7u
#define BUTTON_EDGE_COLOUR 0xADADADu
#define DEFAULT_BUTTON_EDGE_COLOUR 0x0078D7u
#define FOCUS_MARK_COLOUR 0x000000u

// The frame and caption we draw ourselves when no window manager does.
#define FRAME_COLOUR 0x7A7A7Au
#define CAPTION_COLOUR 0xFFFFFFu
#define CAPTION_TEXT_COLOUR 0x000000u

#endif
