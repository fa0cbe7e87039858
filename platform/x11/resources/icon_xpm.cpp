/*
 * Turns a stored icon into lines of XPM text. load_icon_xpm reads the group resource, takes from
 * it the id of the 32 by 32 image, then fetches that image and passes it to decode_icon_xpm, which
 * makes all its checks before it writes any output. The finished lines array points at text inside
 * the same struct, so a filled icon_xpm must stay in place: a plain copy would still point into
 * the original.
 */
#include "icon_xpm.h"

#include <cstdio>

// The group header is three words, 6 bytes; an entry ends with the image id, a word at offset 12,
// which makes 14.
constexpr std::size_t GROUP_HEADER_SIZE = 6;
constexpr std::size_t GROUP_ENTRY_SIZE = 14;
constexpr std::size_t BITMAP_HEADER_SIZE = 40;
constexpr std::size_t PIXEL_BYTES = ICON_XPM_SIZE * ICON_XPM_SIZE;
constexpr std::size_t MASK_BYTES = ICON_XPM_SIZE * 4; // 1 bit a pixel, rows of whole dwords

// Builds the little-endian value byte by byte, so the address needs no alignment and the host's
// byte order does not matter.
static unsigned read_word(const unsigned char *at)
{
    return at[0] | static_cast<unsigned>(at[1]) << 8;
}

static unsigned long read_dword(const unsigned char *at)
{
    return read_word(at) | static_cast<unsigned long>(read_word(at + 2)) << 16;
}

bool icon_group_image_id(const unsigned char *group, std::size_t size, int width, int height, WORD *image_id)
{
    // The size test comes first because the words after it are read from the header. Type 1 means
    // icons.
    if (group == nullptr || size < GROUP_HEADER_SIZE || read_word(group) != 0 || read_word(group + 2) != 1)
        return false;
    const std::size_t count = read_word(group + 4);
    // Counts the whole entries that fit: with 34 bytes, (34 - 6) / 14 = 2, so a count of 3 is
    // refused.
    if ((size - GROUP_HEADER_SIZE) / GROUP_ENTRY_SIZE < count)
        return false;
    for (std::size_t index = 0; index < count; index++) {
        const unsigned char *entry = group + GROUP_HEADER_SIZE + index * GROUP_ENTRY_SIZE;
        // A size byte of 0 stands for 256.
        const int entry_width = entry[0] == 0 ? 256 : entry[0];
        const int entry_height = entry[1] == 0 ? 256 : entry[1];
        // The first entry of the right size wins whatever its colour depth, which decode_icon_xpm
        // checks later.
        if (entry_width == width && entry_height == height) {
            *image_id = static_cast<WORD>(read_word(entry + 12));
            return true;
        }
    }
    return false;
}

static void put_hex_byte(char *at, unsigned value)
{
    static const char DIGITS[] = "0123456789abcdef";
    at[0] = DIGITS[(value >> 4) & 0xf];
    at[1] = DIGITS[value & 0xf];
}

bool decode_icon_xpm(const unsigned char *image, std::size_t size, icon_xpm *xpm)
{
    if (image == nullptr || size < BITMAP_HEADER_SIZE)
        return false;
    const unsigned long header_size = read_dword(image);
    const unsigned long width = read_dword(image + 4);
    const unsigned long height = read_dword(image + 8);
    const unsigned planes = read_word(image + 12);
    const unsigned bit_count = read_word(image + 14);
    const unsigned long compression = read_dword(image + 16);
    const unsigned long colours_used = read_dword(image + 32);
    // The stored height covers picture and mask, so it is 64 for 32 rows. Refusing a header_size
    // above size also keeps the subtraction below from wrapping.
    if (header_size < BITMAP_HEADER_SIZE || header_size > size || width != ICON_XPM_SIZE ||
        height != 2 * ICON_XPM_SIZE || planes != 1 || bit_count != 8 || compression != 0 ||
        colours_used > ICON_XPM_MAX_COLOURS)
        return false;
    // In an 8-bit bitmap, 0 colours used means the full table of 256.
    const std::size_t colour_count = colours_used == 0 ? ICON_XPM_MAX_COLOURS : colours_used;
    // Once the colour table is known to fit, pixels_start cannot exceed size, which the next
    // subtraction relies on.
    if ((size - header_size) / 4 < colour_count)
        return false;
    const unsigned char *palette = image + header_size;
    const std::size_t pixels_start = header_size + 4 * colour_count;
    // 1024 picture bytes and 128 mask bytes must remain. The mask has to be present but is not
    // read, so no pixel becomes transparent.
    if (size - pixels_start < PIXEL_BYTES + MASK_BYTES)
        return false;
    const unsigned char *pixels = image + pixels_start;
    // A pixel beyond the table would name a colour that the XPM text does not list: with 16
    // colours, index 16 is refused.
    for (std::size_t index = 0; index < PIXEL_BYTES; index++)
        if (pixels[index] >= colour_count)
            return false;

    // Only the colours the picture uses: Xlib asks the server for each listed
    // colour with a round trip, every time Allegro sets the icon (when it
    // makes its window, and twice more as the graphics mode ends).
    bool used[ICON_XPM_MAX_COLOURS] = {};
    int used_count = 0;
    for (std::size_t index = 0; index < PIXEL_BYTES; index++)
        if (!used[pixels[index]]) {
            used[pixels[index]] = true;
            used_count++;
        }

    int line = 0;
    // The closing 2 is the number of characters that stand for one pixel.
    std::snprintf(xpm->values, sizeof xpm->values, "%d %d %d 2", ICON_XPM_SIZE, ICON_XPM_SIZE, used_count);
    xpm->lines[line++] = xpm->values;
    // Colours keep their table index as key, so pixels need no renumbering: index 10 is "0a" in
    // both places. The colours array may have gaps, while lines is filled without any.
    for (std::size_t index = 0; index < colour_count; index++) {
        if (!used[index])
            continue;
        // Colour table entries are blue, green, red, unused.
        const unsigned char *entry = palette + 4 * index;
        char *text = xpm->colours[index];
        put_hex_byte(text, static_cast<unsigned>(index));
        text[2] = ' ';
        text[3] = 'c';
        text[4] = ' ';
        text[5] = '#';
        put_hex_byte(text + 6, entry[2]);
        put_hex_byte(text + 8, entry[1]);
        put_hex_byte(text + 10, entry[0]);
        text[12] = '\0';
        xpm->lines[line++] = text;
    }
    // Row 0 of the text comes from stored row 31, the top of the picture.
    for (int row = 0; row < ICON_XPM_SIZE; row++) {
        const unsigned char *source = pixels + (ICON_XPM_SIZE - 1 - row) * ICON_XPM_SIZE; // stored bottom up
        char *text = xpm->rows[row];
        for (int column = 0; column < ICON_XPM_SIZE; column++)
            put_hex_byte(text + 2 * column, source[column]);
        text[2 * ICON_XPM_SIZE] = '\0';
        xpm->lines[line++] = text;
    }
    // One values line, the used colours and 32 rows: 16 colours give 49 lines.
    xpm->line_count = line;
    return true;
}

// A resource's bytes and size, or null.
static const unsigned char *resource_bytes(LPCSTR name, LPCSTR type, std::size_t *size)
{
    HRSRC resource = FindResourceA(NULL, name, type);
    if (resource == NULL)
        return nullptr;
    *size = SizeofResource(NULL, resource);
    // A failed LoadResource gives null, which LockResource passes on, so callers need only test
    // the pointer.
    return static_cast<const unsigned char *>(LockResource(LoadResource(NULL, resource)));
}

bool load_icon_xpm(LPCSTR name, icon_xpm *xpm)
{
    std::size_t group_size = 0;
    const unsigned char *group = resource_bytes(name, RT_GROUP_ICON, &group_size);
    WORD image_id = 0;
    if (group == nullptr || !icon_group_image_id(group, group_size, ICON_XPM_SIZE, ICON_XPM_SIZE, &image_id))
        return false;
    std::size_t image_size = 0;
    // The group and its images are separate resources of different types, joined only by this
    // numeric id.
    const unsigned char *image = resource_bytes(MAKEINTRESOURCEA(image_id), RT_ICON, &image_size);
    return image != nullptr && decode_icon_xpm(image, image_size, xpm);
}
