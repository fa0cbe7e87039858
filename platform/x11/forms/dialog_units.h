// Dialog units: a template's sizes and positions are in quarters of the
// dialog font's average character width and eighths of its height.
#ifndef SORVANE_PLATFORM_DIALOG_UNITS_H
#define SORVANE_PLATFORM_DIALOG_UNITS_H

// The text whose width, over its 52 letters, is the average character width.
#define DIALOG_UNIT_ALPHABET "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"

struct dialog_base_units {
    int char_width;   // pixels
    int char_height;  // pixels
};

// The average character width from the pixel width of DIALOG_UNIT_ALPHABET.
int average_char_width(int alphabet_width);

// Pixels for a number of horizontal or vertical dialog units, rounded to the
// nearest pixel, halves away from zero.
int dialog_x_to_pixels(int units, dialog_base_units base);
int dialog_y_to_pixels(int units, dialog_base_units base);

#endif
