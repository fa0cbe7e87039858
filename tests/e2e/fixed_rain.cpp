// Linked into a test copy of the saver with rain_setup and rain_step wrapped
// (-Wl,--wrap, by their mangled names): the set-up lays out one of the
// picture tests' fixed tables, SORVANE_FIXED_COLUMNS=edges or the screen
// table otherwise, and the step leaves the columns where they are, so that
// every frame is the one render_frames draws. The step also counts the
// frames, in a file the tests read while the run goes on (see
// the embedded tests), and can hold one column of the screen table back
// until the tests ask for it, so that the frame changes in that column alone
// while the run goes on.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "fixed_columns.h"
#include "rain_columns.h"
#include "rain_frame.h"

// SORVANE_FIXED_LATE_COLUMN_FILE names a file: until it exists, the screen
// table's column LATE_COLUMN (frame rows 0 to 450 at x 270, in the middle
// of the frame) is left out; the first step that finds the file puts it
// back, and the frames are the table's from then on.
#define LATE_COLUMN 30
static const char *late_column_file = nullptr;
static rain_column late_column;

extern "C" void __real__Z10rain_setupv(void);

extern "C" void __wrap__Z10rain_setupv(void)
{
    __real__Z10rain_setupv();
    if (text_state != TEXT_READY)
        return;
    const char *table = std::getenv("SORVANE_FIXED_COLUMNS");
    if (table != nullptr && std::strcmp(table, "edges") == 0)
        lay_out_edge_columns();
    else
        lay_out_screen_columns();
    late_column_file = column_count > LATE_COLUMN ? std::getenv("SORVANE_FIXED_LATE_COLUMN_FILE") : nullptr;
    if (late_column_file != nullptr) {
        late_column = columns[LATE_COLUMN];
        columns[LATE_COLUMN].x = -2000;  // wholly outside the frame
    }
}

// SORVANE_FRAME_COUNT_FILE names a file that holds the number of steps so
// far, a 32-bit integer in this machine's order, kept in a shared mapping:
// nothing but a store each frame, and the tests see it at once.
static volatile std::uint32_t *frame_count(void)
{
    static volatile std::uint32_t *count = nullptr;
    static bool opened = false;
    if (opened)
        return count;
    opened = true;
    const char *path = std::getenv("SORVANE_FRAME_COUNT_FILE");
    if (path == nullptr)
        return nullptr;
    const int file = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return nullptr;
    if (ftruncate(file, sizeof(std::uint32_t)) == 0) {
        void *mapped = mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (mapped != MAP_FAILED)
            count = static_cast<volatile std::uint32_t *>(mapped);
    }
    close(file);
    return count;
}

extern "C" void __wrap__Z9rain_stepv(void)
{
    if (late_column_file != nullptr && access(late_column_file, F_OK) == 0) {
        columns[LATE_COLUMN] = late_column;
        late_column_file = nullptr;
    }
    volatile std::uint32_t *count = frame_count();
    if (count != nullptr)
        __atomic_store_n(count, *count + 1, __ATOMIC_RELEASE);
}
