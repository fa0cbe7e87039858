/*
 * Takes the place of malloc, calloc and realloc for the process: each call is noted, then passed
 * on to glibc. Starting zeroes the tally before it opens the gate, and stopping closes the gate
 * before it reads the tally.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>

// glibc's own entry points, under the names it exports for wrappers.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *block, std::size_t size);

static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

static void note_allocation(void)
{
    // free needs no counterpart here, since the blocks come from glibc's own heap.
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

extern "C" void *malloc(std::size_t size)
{
    note_allocation();
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    note_allocation();
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, std::size_t size)
{
    note_allocation();
    return __libc_realloc(block, size);
}

void start_counting_allocations(void)
{
    allocations.store(0);
    counting.store(true);
}

long stop_counting_allocations(void)
{
    counting.store(false);
    return allocations.load();
}
