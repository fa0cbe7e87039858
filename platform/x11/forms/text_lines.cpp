/*
 * Breaks a text into lines that fit a width. lay_out_lines cuts at the text's own line breaks and
 * hands each piece to wrap_line, which adds words for as long as the caller's measure says they
 * fit. Widths come only from that callback, so no font is needed here.
 */
#include "text_lines.h"

static std::size_t skip_blanks(const std::string &line, std::size_t at)
{
    while (at < line.size() && line[at] == ' ')
        at++;
    return at;
}

static std::size_t end_of_word(const std::string &line, std::size_t at)
{
    while (at < line.size() && line[at] != ' ')
        at++;
    return at;
}

static void wrap_line(const std::string &line, int max_width, text_measure measure, const void *context,
                      std::vector<std::string> *lines)
{
    if (max_width <= 0 || measure(line, context) <= max_width) {
        lines->push_back(line);
        return;
    }
    std::size_t start = 0;
    while (start < line.size()) {
        // Take words while they fit; the first word always.
        std::size_t end = end_of_word(line, skip_blanks(line, start));
        for (;;) {
            // Measures from the line's start, blanks included. If "aa bb" fits and "aa bb cc" does
            // not, end stays after "bb". next equals end only at the end of the line.
            const std::size_t next = end_of_word(line, skip_blanks(line, end));
            if (next == end || measure(line.substr(start, next - start), context) > max_width)
                break;
            end = next;
        }
        lines->push_back(line.substr(start, end - start));
        start = skip_blanks(line, end);
    }
}

std::vector<std::string> lay_out_lines(const std::string &text, int max_width, text_measure measure,
                                       const void *context)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", start);
        wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start), max_width,
                  measure, context, &lines);
        if (end == std::string::npos)
            break;
        // CR LF counts as one break, so it adds no empty line; a break at the very end does add
        // one.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}
