/* Preloaded into the saver by a test: the allocation of a 640 by 480, 16-bit
   memory bitmap fails, as it would when memory is short. */
#include <stddef.h>

extern void *__libc_malloc(size_t size);

void *malloc(size_t size)
{
    if (size == 640 * 480 * 2)
        return NULL;
    return __libc_malloc(size);
}
