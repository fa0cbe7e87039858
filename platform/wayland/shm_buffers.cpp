/*
 * Sets up an output's drawing memory: one memfd, mapped here and shared with the compositor as a
 * pool, cut into equal buffers that lie one after another. A slot can be drawn in while its buffer
 * exists and is not busy; the compositor's release event clears busy through a pointer into the
 * shm_buffers itself, so that structure must stay at its address while it holds buffers. Making a
 * new set frees the old one first, so a failure leaves the structure empty.
 */
#include "shm_buffers.h"

#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" void on_buffer_release(void *data, wl_buffer *buffer)
{
    (void)buffer;
    static_cast<shm_slot *>(data)->busy = false;
}

static const wl_buffer_listener buffer_listener = {on_buffer_release};

// Memory the size of the pool, zeroed (black in XRGB8888), reserved now so
// that a full tmpfs shows here, not as a fault when it is drawn in.
static int make_pool_memory(std::size_t size)
{
    const int fd = memfd_create("sorvane-buffers", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    // posix_fallocate also gives the new file its length, and returns its error instead of setting
    // errno.
    if (posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    // With shrinking sealed the file cannot be cut short under a mapping, where touching the lost
    // pages would raise SIGBUS; the second seal forbids adding further seals.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    return fd;
}

bool make_shm_buffers(shm_buffers *buffers, wl_shm *shm, int width, int height)
{
    free_shm_buffers(buffers);
    const int stride = width * BUFFER_BYTES_PER_PIXEL;
    const std::size_t one = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const std::size_t size = one * BUFFER_COUNT;
    // The protocol carries the pool's size as a signed 32-bit number. 1920 by 1080 takes 2 *
    // 8294400 = 16588800 bytes; 16384 by 16384 takes 2147483648, one too many.
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const int fd = make_pool_memory(size);
    if (fd < 0)
        return false;
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    close(fd);
    for (int slot = 0; slot < BUFFER_COUNT; slot++) {
        shm_slot *buffer = &buffers->slots[slot];
        buffer->buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(one * slot), width, height,
                                                   stride, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffer->buffer, &buffer_listener, buffer);
        buffer->busy = false;
    }
    // The buffers keep the pool's memory alive after the pool object goes.
    wl_shm_pool_destroy(pool);
    buffers->width = width;
    buffers->height = height;
    buffers->stride = stride;
    buffers->memory = static_cast<unsigned char *>(memory);
    buffers->size = size;
    return true;
}

void free_shm_buffers(shm_buffers *buffers)
{
    // The compositor keeps its own mapping of the pool: a buffer it still
    // holds can go from here.
    for (shm_slot &slot : buffers->slots) {
        if (slot.buffer != nullptr)
            wl_buffer_destroy(slot.buffer);
        slot = shm_slot{};
    }
    if (buffers->memory != nullptr)
        munmap(buffers->memory, buffers->size);
    *buffers = shm_buffers{};
}

int free_slot(const shm_buffers &buffers)
{
    for (int slot = 0; slot < BUFFER_COUNT; slot++)
        if (buffers.slots[slot].buffer != nullptr && !buffers.slots[slot].busy)
            return slot;
    return -1;
}

unsigned char *slot_pixels(const shm_buffers &buffers, int slot)
{
    // The same offset the slot's buffer was given in the pool; the -1 of free_slot must not come
    // here.
    return buffers.memory + static_cast<std::size_t>(buffers.stride) * static_cast<std::size_t>(buffers.height) *
                                static_cast<std::size_t>(slot);
}
