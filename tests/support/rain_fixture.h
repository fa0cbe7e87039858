// A fixture for the rain's set-up and drawing: Allegro at 16 bits, a
// 640 by 480 back_buffer, and WINDIR naming an empty directory of the test's
// own. Afterwards the rain is shut down and the process is back where it was.
#ifndef SORVANE_TEST_RAIN_FIXTURE_H
#define SORVANE_TEST_RAIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "allegro_fixture.h"
#include "rain_columns.h"
#include "rain_frame.h"

inline std::string working_directory(void)
{
    char path[4096];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

class RainFixture : public ::testing::Test {
protected:
    std::string original_directory;
    std::string windir;

    void SetUp() override
    {
        start_test_allegro(16);
        original_directory = working_directory();
        char path[] = "/tmp/sorvane-windir-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        windir = path;
        setenv("WINDIR", windir.c_str(), 1);
        back_buffer = create_bitmap(640, 480);
        ASSERT_NE(back_buffer, nullptr);
    }

    void TearDown() override
    {
        rain_shutdown();
        preview_mode = 0;
        column_count = 0;
        destroy_bitmap(back_buffer);
        back_buffer = nullptr;
        ASSERT_EQ(chdir(original_directory.c_str()), 0);
        std::system(("rm -rf '" + windir + "'").c_str());
        unsetenv("WINDIR");
    }

    void set_up_rain(int screen_width = 640)
    {
        pretend_screen_size mode(screen_width, 480);
        rain_setup();
    }
};

#endif
