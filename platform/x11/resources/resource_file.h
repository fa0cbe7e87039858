// Reading a compiled resource file (.res): an empty leading entry, then one
// entry per resource, each a header naming its type, name and language
// followed by its data, every entry starting on a 4-byte boundary. All of it
// works on a byte buffer and never reads outside it.
#ifndef SORVANE_PLATFORM_RESOURCE_FILE_H
#define SORVANE_PLATFORM_RESOURCE_FILE_H

#include <windows.h>

#include <cstddef>

// A type or a name as the file stores it: a number, or UTF-16LE text.
struct resource_key {
    bool is_number;
    WORD number;
    const unsigned char *text; // code units, not terminated
    std::size_t text_length;   // in code units
};

// One entry; the pointers point into the buffer it was read from.
struct resource_entry {
    std::size_t offset; // of the entry's header in the file
    resource_key type;
    resource_key name;
    WORD memory_flags;
    WORD language;
    const unsigned char *data;
    DWORD data_size;
};

enum resource_step { RESOURCE_STEP_ENTRY, RESOURCE_STEP_END, RESOURCE_STEP_BAD };

// Reads the entry whose header starts at offset. On RESOURCE_STEP_ENTRY,
// next_offset is where the following entry (or the end) starts.
resource_step read_resource_entry(const unsigned char *file, std::size_t size, std::size_t offset,
                                  resource_entry *entry, std::size_t *next_offset);

// Whether the buffer holds a whole, well-formed resource file.
bool resource_file_is_valid(const unsigned char *file, std::size_t size);

enum resource_lookup {
    RESOURCE_FOUND,
    RESOURCE_TYPE_MISSING,
    RESOURCE_NAME_MISSING,
    RESOURCE_BAD_QUERY,
    RESOURCE_BAD_FILE
};

// Finds a resource as FindResourceA does. Each of type and name is a number
// made with MAKEINTRESOURCEA, or "#" and a decimal number, or a name matched
// regardless of case. Of several languages the neutral one is taken, else the
// first in the file.
resource_lookup find_resource_entry(const unsigned char *file, std::size_t size, LPCSTR type, LPCSTR name,
                                    resource_entry *found);

// The resource entry whose header starts at offset, if there is one there.
bool resource_entry_at(const unsigned char *file, std::size_t size, std::size_t offset,
                       resource_entry *entry);

#endif
