// The compiled resource file (sorvane.res), linked into the executable as
// read-only bytes by resource_blob.S.
#ifndef SORVANE_RESOURCES_RESOURCE_BLOB_H
#define SORVANE_RESOURCES_RESOURCE_BLOB_H

#include <cstdint>

extern "C" {
extern const unsigned char sorvane_resource_data[];
extern const std::uint32_t sorvane_resource_size;
}

#endif
