// Counts calls of the C allocator made by this process (and so by Allegro,
// FreeType and operator new) while counting is on.
#ifndef SORVANE_BENCH_ALLOCATION_COUNTER_H
#define SORVANE_BENCH_ALLOCATION_COUNTER_H

void start_counting_allocations(void);
long stop_counting_allocations(void);  // allocations since the start

#endif
