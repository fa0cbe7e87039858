// Preloaded into the saver by a test: every allocation of C++ code fails, as
// it would when memory is short, while the C libraries (Xlib, Allegro) still
// get theirs from malloc.
#include <cstddef>
#include <new>

void *operator new(std::size_t)
{
    throw std::bad_alloc();
}

void *operator new[](std::size_t)
{
    throw std::bad_alloc();
}
