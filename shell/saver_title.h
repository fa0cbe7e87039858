/* The saver's name: its window title, the name of its single-instance lock,
   the caption of its message boxes and string 1 of its string table. Plain
   C preprocessor text, so the resource script can include it. */
#ifndef SORVANE_SAVER_TITLE_H
#define SORVANE_SAVER_TITLE_H

#define SAVER_TITLE "Sorvane - v0.1 Screensaver"

#endif
