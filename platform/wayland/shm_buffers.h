// An output's buffers in shared memory (a memfd): XRGB8888, BUFFER_COUNT of
// them in one pool, so that one can be drawn while the compositor still
// reads another. A buffer the compositor has released is drawn again.
#ifndef SORVANE_SHM_BUFFERS_H
#define SORVANE_SHM_BUFFERS_H

#include <cstddef>

#include <wayland-client.h>

#define BUFFER_COUNT 2
#define BUFFER_BYTES_PER_PIXEL 4

struct shm_slot {
    wl_buffer *buffer = nullptr;
    bool busy = false;  // attached, not released yet
};

struct shm_buffers {
    int width = 0;
    int height = 0;
    int stride = 0;
    unsigned char *memory = nullptr;
    std::size_t size = 0;
    shm_slot slots[BUFFER_COUNT];
};

// Frees what was there first. False (and nothing held) when the memory or the
// pool cannot be had.
bool make_shm_buffers(shm_buffers *buffers, wl_shm *shm, int width, int height);
void free_shm_buffers(shm_buffers *buffers);

// A buffer the compositor does not hold, or -1.
int free_slot(const shm_buffers &buffers);
unsigned char *slot_pixels(const shm_buffers &buffers, int slot);

#endif
