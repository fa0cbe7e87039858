// Fixed tables of rain columns, laid out in place of the random ones, so
// that a frame drawn from them is the same on every system and in every
// run: the picture tests and the embedded run's test draw them.
#ifndef SORVANE_FIXED_COLUMNS_H
#define SORVANE_FIXED_COLUMNS_H

// A screen full of columns at the saver's own pitch.
void lay_out_screen_columns(void);

// Glyphs cut by every edge and corner, overlapping glyphs, the shortest and
// the longest columns.
void lay_out_edge_columns(void);

#endif
