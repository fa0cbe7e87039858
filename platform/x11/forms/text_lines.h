// Lines of a static text or message: its own line breaks kept, and long
// lines wrapped at blanks as a word-breaking static control wraps them.
#ifndef SORVANE_PLATFORM_TEXT_LINES_H
#define SORVANE_PLATFORM_TEXT_LINES_H

#include <string>
#include <vector>

// The width in pixels of a piece of text.
typedef int (*text_measure)(const std::string &text, const void *context);

// Splits `text` at LF, CR LF and lone CR, then wraps each line at blanks so
// that it fits `max_width` (no wrapping when max_width <= 0). The blanks at
// a wrap are dropped; a word wider than max_width keeps a line of its own
// and is not cut. An empty text is one empty line.
std::vector<std::string> lay_out_lines(const std::string &text, int max_width, text_measure measure,
                                       const void *context);

#endif
