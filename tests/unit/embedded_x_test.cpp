// The embedded run's parts that talk to the X server, on a private Xvfb: the
// colours a colour-mapped window gets, and the frames put through shared
// memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pixel_colours.h"
#include "presentation.h"
#include "rain_frame.h"
#include "x_display.h"
#include "xvfb_server.h"

namespace {

class EmbeddedOnXvfb : public ::testing::Test {
protected:
    xvfb_server server;
    Display *display = nullptr;

    bool own_connection = true;

    void start(const char *geometry)
    {
        ASSERT_TRUE(start_xvfb(&server, {geometry}));
        display = XOpenDisplay(server.display.c_str());
        ASSERT_NE(display, nullptr);
    }

    // The same on the process's one connection, which the presentation
    // shares (and which stays open to the process's end).
    void start_on_process_connection(const char *geometry, const std::vector<std::string> &options = {})
    {
        ASSERT_TRUE(start_xvfb(&server, {geometry}, options));
        setenv("DISPLAY", server.display.c_str(), 1);
        display = x_open_display();
        own_connection = false;
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        if (display != nullptr && own_connection)
            XCloseDisplay(display);
        stop_xvfb(&server);
    }

    XWindowAttributes window_attributes(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return attributes;
    }

    // The colour of every cell the table names, 8 bits a component.
    std::vector<XColor> colours_of(Colormap colormap, const std::vector<std::uint32_t> &table,
                                   const std::vector<std::uint16_t> &pixels)
    {
        std::vector<XColor> cells(pixels.size());
        for (std::size_t index = 0; index < pixels.size(); index++)
            cells[index].pixel = table[pixels[index]];
        XQueryColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
        for (XColor &cell : cells) {
            cell.red >>= 8;
            cell.green >>= 8;
            cell.blue >>= 8;
        }
        return cells;
    }
};

std::uint16_t frame_pixel(int red, int green, int blue)
{
    return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

// Every green of the frame on an 8-bit screen: within half a step of the
// colour map's nearest green level, so that the pale foot of a column
// (green 251 where its glyph's coverage is 252 of 255) shows at the top one.
TEST_F(EmbeddedOnXvfb, GreensOnAColourMapAreTheNearestLevel)
{
    start("320x240x8");
    XWindowAttributes root = window_attributes(DefaultRootWindow(display));
    ASSERT_EQ(root.visual->c_class, PseudoColor);
    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    fill_window_colours(display, root, table.data());

    std::vector<std::uint16_t> greens;
    for (int green6 = 0; green6 < 64; green6++)
        greens.push_back(static_cast<std::uint16_t>(green6 << 5));
    const std::vector<XColor> shown = colours_of(root.colormap, table, greens);
    int level_count = 0;
    for (std::size_t index = 0; index < greens.size(); index++) {
        int red, green, blue;
        frame_components(greens[index], &red, &green, &blue);
        EXPECT_LE(std::abs(shown[index].green - green), 255 / 7 / 2 + 1)
            << "green " << green << " shows as " << shown[index].green;
        if (index == 0 || shown[index].green != shown[index - 1].green)
            level_count++;
    }
    EXPECT_EQ(shown.back().green, 255);
    EXPECT_EQ(shown[62].green, 255) << "the foot's green, 251";
    EXPECT_GE(level_count, 6);
}

// A colour map with no cell left to allocate: the rain takes the nearest
// colours the map holds, shades of green, and black stays black.
TEST_F(EmbeddedOnXvfb, AFullColourMapStillShowsGreenRain)
{
    start("320x240x8");
    const Window root_window = DefaultRootWindow(display);
    XWindowAttributes window = window_attributes(root_window);
    ASSERT_EQ(window.visual->c_class, PseudoColor);
    // Every cell taken, holding a 6 by 6 by 6 cube and a grey ramp (a
    // palette such as an image viewer leaves): no colour can be allocated.
    window.colormap = XCreateColormap(display, root_window, window.visual, AllocAll);
    std::vector<XColor> palette;
    for (int red = 0; red < 6; red++)
        for (int green = 0; green < 6; green++)
            for (int blue = 0; blue < 6; blue++)
                palette.push_back(XColor{0, static_cast<unsigned short>(red * 13107),
                                         static_cast<unsigned short>(green * 13107),
                                         static_cast<unsigned short>(blue * 13107), 0, 0});
    while (palette.size() < 256) {
        const unsigned short grey = static_cast<unsigned short>((palette.size() - 215) * 65535 / 41);
        palette.push_back(XColor{0, grey, grey, grey, 0, 0});
    }
    for (std::size_t cell = 0; cell < palette.size(); cell++) {
        palette[cell].pixel = cell;
        palette[cell].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, window.colormap, palette.data(), static_cast<int>(palette.size()));
    XColor probe{0, 1000, 60000, 1000, DoRed | DoGreen | DoBlue, 0};
    ASSERT_FALSE(XAllocColor(display, window.colormap, &probe)) << "the colour map is not full";

    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    fill_window_colours(display, window, table.data());

    // The rain's shades, from the foot to black.
    std::vector<std::uint16_t> shades;
    for (int index = 0; index < SHADE_COUNT; index++) {
        int red, green, blue;
        shade_components(index, &red, &green, &blue);
        shades.push_back(frame_pixel(red, green, blue));
    }
    const std::vector<XColor> shown = colours_of(window.colormap, table, shades);
    int green_shades = 0;
    for (std::size_t index = 0; index < shades.size(); index++) {
        int red, green, blue;
        frame_components(shades[index], &red, &green, &blue);
        const XColor &cell = shown[index];
        if (green < 32)
            continue;
        green_shades++;
        EXPECT_TRUE(cell.green > cell.red && cell.green > cell.blue)
            << "the shade " << red << "," << green << "," << blue << " shows as " << cell.red << "," << cell.green
            << "," << cell.blue;
    }
    EXPECT_GT(green_shades, 100);
    EXPECT_EQ(shown.back().red + shown.back().green + shown.back().blue, 0) << "black is not black";
    XFreeColormap(display, window.colormap);
}

// A DirectColor visual looks each component up in the window's colour map:
// the frame's colours must come out of it as they are (black black, the
// rain green), whatever the map held before. The colours are allocated on
// the process's connection, as in the run.
class DirectColorOnXvfb : public EmbeddedOnXvfb, public ::testing::WithParamInterface<const char *> {
};

TEST_P(DirectColorOnXvfb, ShowsTheFramesOwnColours)
{
    const char *geometry = GetParam();
    start_on_process_connection(geometry, {"-cc", "5"});
    const int depth = std::atoi(std::strrchr(geometry, 'x') + 1);
    XVisualInfo wanted{};
    wanted.c_class = DirectColor;
    wanted.depth = depth;
    int found = 0;
    XVisualInfo *info = XGetVisualInfo(display, VisualClassMask | VisualDepthMask, &wanted, &found);
    ASSERT_GT(found, 0);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), info->visual, AllocNone);
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, depth, InputOutput,
                                        info->visual, CWColormap | CWBorderPixel, &attributes);
    XFree(info);
    XWindowAttributes window_info = window_attributes(window);
    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    fill_window_colours(display, window_info, table.data());

    const std::vector<std::uint16_t> pixels = {0x0000, 0xFFFF, 0x07E0, 0x8410, 0x1A45, 0xF800, 0x001F};
    const std::vector<XColor> shown = colours_of(window_info.colormap, table, pixels);
    for (std::size_t index = 0; index < pixels.size(); index++) {
        int red, green, blue;
        frame_components(pixels[index], &red, &green, &blue);
        const int slack = depth == 16 ? 8 : 1;
        EXPECT_LE(std::abs(shown[index].red - red), slack) << std::hex << pixels[index];
        EXPECT_LE(std::abs(shown[index].green - green), slack) << std::hex << pixels[index];
        EXPECT_LE(std::abs(shown[index].blue - blue), slack) << std::hex << pixels[index];
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DirectColorOnXvfb, ::testing::Values("320x240x24", "320x240x16"));

// With MIT-SHM the next frame is written into the memory the server reads
// the last one from: each put must have been read before present_frame
// returns, which a round trip after it (every request answered) shows.
TEST_F(EmbeddedOnXvfb, EachSharedFrameIsReadByTheServerBeforePresentReturns)
{
    start_on_process_connection("800x600x24");
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    x_presentation presentation;
    char problem[120];
    ASSERT_TRUE(open_presentation(&presentation, display, window, window_attributes(window), problem, sizeof problem));
    picture_place visible;
    visible.width = 800;
    visible.height = 600;
    ASSERT_TRUE(size_presentation(&presentation, 800, 600, visible));
    EXPECT_NE(presentation.segment.shmaddr, nullptr) << "MIT-SHM is not used where the server has it";

    std::vector<std::uint16_t> frame(PICTURE_WIDTH * PICTURE_HEIGHT, 0x07E0);
    std::vector<const std::uint16_t *> rows;
    for (int row = 0; row < PICTURE_HEIGHT; row++)
        rows.push_back(&frame[static_cast<std::size_t>(row * PICTURE_WIDTH)]);
    for (int shown = 0; shown < 3; shown++) {
        present_frame(&presentation, rows.data());
        EXPECT_EQ(LastKnownRequestProcessed(display), XNextRequest(display) - 1)
            << "frame " << shown << ": requests left unanswered after the put";
    }
    close_presentation(&presentation);
}

// A run of frames in which glyph-sized cells change, some at the edges.
struct changing_frames {
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    std::vector<const std::uint16_t *> rows;
    std::mt19937 random{11};

    changing_frames()
    {
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            rows.push_back(&pixels[static_cast<std::size_t>(y * PICTURE_WIDTH)]);
    }
    std::uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)]; }
    void fill(int left, int top, int width, int height, std::uint16_t value)
    {
        for (int y = top; y < top + height; y++)
            for (int x = left; x < left + width; x++)
                pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)] = value;
    }
    void next(int frame)
    {
        for (int cell = 0; cell < 10; cell++)
            fill(static_cast<int>(random() % 632), static_cast<int>(random() % 468), 9, 13,
                 static_cast<std::uint16_t>(random()));
        fill(631, 467, 9, 13, static_cast<std::uint16_t>(frame * 2477));
        fill(0, 0, 9, 13, static_cast<std::uint16_t>(frame * 977));
    }
};

struct shown_case {
    const char *screen;  // the Xvfb screen, which the window fills
    int scale;
    bool shared_memory = true;  // false: the server offers no MIT-SHM, the pixels go in the requests
};

std::ostream &operator<<(std::ostream &out, const shown_case &c)
{
    return out << c.screen << (c.shared_memory ? "" : " without MIT-SHM");
}

class PresentedFrames : public EmbeddedOnXvfb, public ::testing::WithParamInterface<shown_case> {
protected:
    Window window = 0;
    x_presentation presentation;
    changing_frames frames;

    void open_window()
    {
        start_on_process_connection(GetParam().screen, GetParam().shared_memory
                                                           ? std::vector<std::string>{}
                                                           : std::vector<std::string>{"-extension", "MIT-SHM"});
        const XWindowAttributes root = window_attributes(DefaultRootWindow(display));
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(root.width),
                                     static_cast<unsigned>(root.height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        char problem[120];
        ASSERT_TRUE(open_presentation(&presentation, display, window, window_attributes(window), problem,
                                      sizeof problem));
        picture_place visible;
        visible.width = root.width;
        visible.height = root.height;
        ASSERT_TRUE(size_presentation(&presentation, root.width, root.height, visible));
        ASSERT_EQ(presentation.scaler.place.width, PICTURE_WIDTH * GetParam().scale);
        ASSERT_EQ(presentation.segment.shmaddr != nullptr, GetParam().shared_memory);
    }

    // Sends only what changed, or whole pictures, whatever the run would
    // choose at this size.
    void send_changes(bool changes)
    {
        presentation.send_changes = changes;
        if (changes) {
            ASSERT_TRUE(prepare_frame_changes(&presentation.changes));
        }
    }

    void TearDown() override
    {
        close_presentation(&presentation);
        EmbeddedOnXvfb::TearDown();
    }

    // Every pixel of the picture in the window is the window's colour of
    // the frame pixel under it (the scale's square); `black` when the
    // picture should not be there at all.
    void expect_window_shows_frame(const char *when, bool black = false)
    {
        const picture_place &place = presentation.scaler.place;
        XImage *image = XGetImage(display, window, place.left, place.top, static_cast<unsigned>(place.width),
                                  static_cast<unsigned>(place.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        const int scale = GetParam().scale;
        int wrong = 0;
        for (int y = 0; y < place.height && wrong < 5; y++)
            for (int x = 0; x < place.width && wrong < 5; x++) {
                const unsigned long expected = black ? 0 : presentation.colours[frames.at(x / scale, y / scale)];
                const unsigned long actual = XGetPixel(image, x, y);
                if (actual != expected) {
                    ADD_FAILURE() << when << ": at " << x << "," << y << " 0x" << std::hex << actual << ", not 0x"
                                  << expected << std::dec;
                    wrong++;
                }
            }
        XDestroyImage(image);
    }
};

// Over many frames, sending whole pictures or only the changed areas, the
// window shows exactly the last frame, scaled.
TEST_P(PresentedFrames, ShowTheLastFrameExactlyAfterManyFrames)
{
    open_window();
    for (const bool changes : {true, false}) {
        send_changes(changes);
        show_whole_picture_next(&presentation);
        for (int frame = 0; frame < 30; frame++) {
            frames.next(frame);
            present_frame(&presentation, frames.rows.data());
        }
        expect_window_shows_frame(changes ? "changed areas sent" : "whole frames sent");
    }
}

// What was shown is lost (the window cleared, as when uncovered): an
// unchanged frame sends nothing, and after show_whole_picture_next the
// whole picture is back.
TEST_P(PresentedFrames, AnUnchangedFrameSendsNothingAndAWholeOneComesBackWhenAsked)
{
    open_window();
    send_changes(true);
    for (int frame = 0; frame < 5; frame++) {
        frames.next(frame);
        present_frame(&presentation, frames.rows.data());
    }
    XClearWindow(display, window);
    present_frame(&presentation, frames.rows.data());
    expect_window_shows_frame("the same frame again", true);
    show_whole_picture_next(&presentation);
    present_frame(&presentation, frames.rows.data());
    expect_window_shows_frame("the whole picture asked for");
}

INSTANTIATE_TEST_SUITE_P(Scales, PresentedFrames, ::testing::Values(
    shown_case{"640x480x16", 1}, shown_case{"640x480x24", 1}, shown_case{"1280x960x16", 2},
    shown_case{"1920x1080x24", 2}, shown_case{"2560x1920x16", 4}, shown_case{"3840x2160x24", 4},
    shown_case{"2560x1920x24", 4, false}));

}  // namespace
