/*
 * Parses a compiled resource file held in memory and looks up entries in it. read_resource_entry
 * decodes one entry and tells where the next starts; resource_file_is_valid steps through the
 * whole buffer with it, and walk_resource_file makes that check before showing a visitor anything.
 * Both lookups are visitors on such a walk, so each call scans the buffer again and no state is
 * kept between calls. The entries returned point into the buffer, which must outlive them.
 */
#include "resource_file.h"

// Smallest header: the two sizes, a numbered type and name, and the fixed
// fields (data version, memory flags, language, version, characteristics).
constexpr std::size_t MIN_HEADER_SIZE = 32;
// 4 + 2 + 2 + 4 + 4 bytes, in the order listed above. With 8 for the two sizes and 4 for each
// numbered key, that gives the minimum of 32.
constexpr std::size_t FIXED_FIELDS_SIZE = 16;
// As the first unit of a type or name, this says that a number follows instead of text.
constexpr WORD NUMBER_MARK = 0xffff;

static WORD read_word(const unsigned char *at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}

static DWORD read_dword(const unsigned char *at)
{
    return static_cast<DWORD>(read_word(at)) | static_cast<DWORD>(read_word(at + 2)) << 16;
}

// Offset 6 needs 2 bytes; offset 8 needs none, the outer remainder turning 4 into 0.
static std::size_t padding_to_dword(std::size_t offset)
{
    return (4 - offset % 4) % 4;
}

// Reads a type or name at *at inside a header of header_size bytes.
static bool read_key(const unsigned char *header, std::size_t header_size, std::size_t *at, resource_key *key)
{
    // Needs *at to be no greater than header_size, or the unsigned subtraction wraps. Each
    // successful read keeps that true for the next key.
    if (header_size - *at < 2)
        return false;
    if (read_word(header + *at) == NUMBER_MARK) {
        if (header_size - *at < 4)
            return false;
        *key = {true, read_word(header + *at + 2), nullptr, 0};
        *at += 4;
        return true;
    }
    // For "AB" starting at 8, the zero unit is found at 12: the length is (12 - 8) / 2 = 2 units,
    // and *at moves to 14, past the terminator.
    const std::size_t start = *at;
    for (std::size_t unit = start; header_size - unit >= 2; unit += 2)
        if (read_word(header + unit) == 0) {
            *key = {false, 0, header + start, (unit - start) / 2};
            *at = unit + 2;
            return true;
        }
    return false;
}

resource_step read_resource_entry(const unsigned char *file, std::size_t size, std::size_t offset,
                                  resource_entry *entry, std::size_t *next_offset)
{
    // Only landing exactly on the end counts as a finished file; a few stray bytes after the last
    // entry are an error.
    if (offset == size)
        return RESOURCE_STEP_END;
    // offset > size is tested before the subtraction, which would otherwise wrap.
    if (file == nullptr || offset > size || offset % 4 != 0 || size - offset < 8)
        return RESOURCE_STEP_BAD;

    const unsigned char *header = file + offset;
    const DWORD data_size = read_dword(header);
    const DWORD header_size = read_dword(header + 4);
    // From here on the whole header is known to lie in the buffer, which read_key depends on.
    if (header_size < MIN_HEADER_SIZE || header_size % 4 != 0 || header_size > size - offset)
        return RESOURCE_STEP_BAD;

    std::size_t at = 8;
    if (!read_key(header, header_size, &at, &entry->type) ||
        !read_key(header, header_size, &at, &entry->name))
        return RESOURCE_STEP_BAD;
    // Text keys can end on an odd word: keys that end at 18 put the fixed fields at 20.
    at += padding_to_dword(at);
    if (at > header_size || header_size - at < FIXED_FIELDS_SIZE)
        return RESOURCE_STEP_BAD;
    // The fixed fields open with the 4-byte data version, which is skipped.
    entry->memory_flags = read_word(header + at + 4);
    entry->language = read_word(header + at + 6);

    const std::size_t data_start = offset + header_size;
    // Compared with the bytes that remain instead of added to data_start, so a huge data_size
    // cannot wrap round.
    if (data_size > size - data_start)
        return RESOURCE_STEP_BAD;
    const std::size_t data_end = data_start + data_size;
    // The last entry may end without its padding; anything else must be padded.
    const std::size_t padding = data_end == size ? 0 : padding_to_dword(data_end);
    // Data ending at 46 in a file of 47 bytes needs 2 bytes of padding, finds 1 and is refused.
    if (padding > size - data_end)
        return RESOURCE_STEP_BAD;

    // The key and flag fields were written before the last checks, so *entry means something only
    // after RESOURCE_STEP_ENTRY.
    entry->offset = offset;
    entry->data = file + data_start;
    entry->data_size = data_size;
    *next_offset = data_end + padding;
    return RESOURCE_STEP_ENTRY;
}

// The file starts with an empty entry of type 0 and name 0.
static bool is_file_header(const resource_entry &entry)
{
    return entry.data_size == 0 && entry.type.is_number && entry.type.number == 0 && entry.name.is_number &&
           entry.name.number == 0;
}

// Visits every entry after the leading empty one; false if the file is not
// well formed (nothing is visited then). The visitor returns false to stop.
template <typename visitor>
static bool walk_resource_file(const unsigned char *file, std::size_t size, visitor visit)
{
    if (!resource_file_is_valid(file, size))
        return false;
    resource_entry entry{};
    std::size_t offset = 0;
    // Steps over the leading entry to set offset; the result needs no test, as the file has just
    // been validated.
    read_resource_entry(file, size, 0, &entry, &offset);
    while (read_resource_entry(file, size, offset, &entry, &offset) == RESOURCE_STEP_ENTRY)
        if (!visit(entry))
            break;
    return true;
}

bool resource_file_is_valid(const unsigned char *file, std::size_t size)
{
    if (file == nullptr)
        return false;
    resource_entry entry{};
    std::size_t offset = 0;
    // An empty buffer fails here, since its first step is the end and not an entry. The leading
    // entry alone makes a valid file with no resources.
    if (read_resource_entry(file, size, 0, &entry, &offset) != RESOURCE_STEP_ENTRY || !is_file_header(entry))
        return false;
    for (;;) {
        // Each step moves on by at least a header, so this ends.
        const resource_step step = read_resource_entry(file, size, offset, &entry, &offset);
        if (step != RESOURCE_STEP_ENTRY)
            return step == RESOURCE_STEP_END;
    }
}

// A type or name as the caller gives it.
struct resource_query {
    // Tells which of the other two members counts. text is the caller's own pointer, so it must
    // last as long as the query.
    bool is_number;
    WORD number;
    const char *text;
};

static bool parse_query(LPCSTR given, resource_query *query)
{
    if (given == nullptr)
        return false;
    // Must come before given[0] is read: a numeric id is a small value carried in the pointer, not
    // an address.
    if (IS_INTRESOURCE(given)) {
        *query = {true, LOWORD(given), nullptr};
        return true;
    }
    if (given[0] != '#') {
        *query = {false, 0, given};
        return true;
    }
    // "#123": the number, 0 to 65535, in decimal digits and nothing else.
    unsigned long number = 0;
    std::size_t digits = 0;
    // A sixth digit is refused, so number stays at 99999 or less and cannot overflow. "#65536"
    // passes the loop and fails the range test after it.
    for (const char *at = given + 1; *at != '\0'; at++, digits++) {
        if (*at < '0' || *at > '9' || digits == 5)
            return false;
        number = number * 10 + static_cast<unsigned long>(*at - '0');
    }
    if (digits == 0 || number > 0xffff)
        return false;
    *query = {true, static_cast<WORD>(number), nullptr};
    return true;
}

// Upper case for ASCII and Latin-1 letters, as the narrow names are read
// in Latin-1.
static unsigned fold_case(unsigned unit)
{
    // Upper case lies 0x20 below, as 0xe9 and 0xc9. 0xf7 is the division sign and 0xff has no
    // capital in Latin-1, so both stay as they are.
    if ((unit >= 'a' && unit <= 'z') || (unit >= 0xe0 && unit <= 0xfe && unit != 0xf7))
        return unit - 0x20;
    return unit;
}

static bool key_matches(const resource_key &key, const resource_query &query)
{
    // A number and a text never match: the query "7" does not find resource number 7, but "#7"
    // does.
    if (key.is_number || query.is_number)
        return key.is_number && query.is_number && key.number == query.number;
    std::size_t index = 0;
    for (; index < key.text_length; index++) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed. Stopping
        // at 0 avoids reading past the end of a query shorter than the key.
        const unsigned wanted = static_cast<unsigned char>(query.text[index]);
        if (wanted == 0 || fold_case(read_word(key.text + 2 * index)) != fold_case(wanted))
            return false;
    }
    // The query must end where the key does: "ICONS" fails here against the key "ICON".
    return query.text[index] == '\0';
}

resource_lookup find_resource_entry(const unsigned char *file, std::size_t size, LPCSTR type, LPCSTR name,
                                    resource_entry *found)
{
    resource_query type_query{};
    resource_query name_query{};
    if (!parse_query(type, &type_query) || !parse_query(name, &name_query))
        return RESOURCE_BAD_QUERY;

    // Kept apart so that a failure can say whether the type itself is absent or only the name
    // under it.
    bool type_seen = false;
    bool name_seen = false;
    const bool well_formed = walk_resource_file(file, size, [&](const resource_entry &entry) {
        if (!key_matches(entry.type, type_query))
            return true;
        type_seen = true;
        if (!key_matches(entry.name, name_query))
            return true;
        // The first match is kept until a neutral one, language 0, replaces it and ends the walk.
        // With languages 9, 7, 0 in file order, 9 is stored, 7 is passed over and 0 is the result.
        if (!name_seen || entry.language == 0)
            *found = entry;
        name_seen = true;
        return entry.language != 0;
    });
    if (!well_formed)
        return RESOURCE_BAD_FILE;
    if (name_seen)
        return RESOURCE_FOUND;
    return type_seen ? RESOURCE_NAME_MISSING : RESOURCE_TYPE_MISSING;
}

// Compares offset with those of real entries instead of parsing there, so a position inside some
// entry's data is refused even if its bytes resemble a header. The leading empty entry is not
// visited, so offset 0 is not found.
bool resource_entry_at(const unsigned char *file, std::size_t size, std::size_t offset, resource_entry *entry)
{
    bool found = false;
    walk_resource_file(file, size, [&](const resource_entry &candidate) {
        if (candidate.offset == offset) {
            *entry = candidate;
            found = true;
        }
        // Offsets rise along the walk, so it can stop at the first entry at or beyond the one
        // sought.
        return candidate.offset < offset;
    });
    return found;
}
