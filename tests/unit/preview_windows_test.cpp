// Our child windows, their message loop and the palette copy, against a
// private Xvfb. The test's own X connection plays the host program.
#include <gtest/gtest.h>

#include <allegro.h>
#include <winalleg.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "x_display.h"
#include "xvfb_server.h"

namespace {

// One screen per depth; depth 32 is the alpha visual Xvfb offers on a
// 24-bit screen.
const std::vector<std::string> SCREENS = {"64x64x16", "64x64x24", "64x64x30", "64x64x15"};
const char *TEST_CLASS = "sorvane_test";
const int SIDE = 16;  // the bitmap of all 256 palette indices is 16 by 16

// Started once by x_environment and shared by the tests, so each of them has to clear away its own
// windows.
xvfb_server server;
Display *host_display = nullptr;  // the host's connection, not the platform's

// What the window procedure saw.
struct seen_messages {
    int creates = 0;
    CREATESTRUCTA create = {};
    int destroys = 0;
    int paints = 0;
    int erases = 0;
    PAINTSTRUCT last_paint = {};
};
// Filled by the window procedure and reset before each test of the PreviewWindows fixtures, so the
// counts belong to one test.
seen_messages seen;
// What WM_PAINT draws; when null, a paint is counted and validated but draws nothing. The
// fixture's TearDown destroys it.
BITMAP *painted_bitmap = nullptr;
// Off unless a test asks for it: otherwise the window destroyed in TearDown would post a quit that
// the next test's message loop would find.
bool quit_on_destroy = false;

LRESULT CALLBACK test_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        seen.creates++;
        // Copies the structure, since the pointer in lparam is good only while the message is
        // being handled.
        seen.create = *reinterpret_cast<const CREATESTRUCTA *>(lparam);
        return 0;
    case WM_ERASEBKGND:
        seen.erases++;
        // Zero means the background was not erased, which leaves fErase set in the paint
        // structure; the exposure test looks for that.
        return 0;
    case WM_PAINT: {
        seen.paints++;
        // Painting into the shared record lets a test read the update rectangle and fErase
        // afterwards. BeginPaint also validates the window; without it the same WM_PAINT would
        // keep coming back.
        HDC dc = BeginPaint(window, &seen.last_paint);
        if (painted_bitmap != nullptr) {
            // The bitmap holds palette indices, so the palette goes to the context before the
            // pixels do.
            set_palette_to_hdc(dc, _current_palette);
            draw_to_hdc(dc, painted_bitmap, 0, 0);
        }
        EndPaint(window, &seen.last_paint);
        return 0;
    }
    case WM_DESTROY:
        seen.destroys++;
        if (quit_on_destroy)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

// One server and one platform connection for the whole run: the platform
// opens its connection once per process.
// The host may be gone before the test tidies it away; like a host program
// of its own, the test keeps its X errors quiet. Installed before the
// platform opens its connection, which leaves other connections' errors to
// the handler it finds.
int ignore_host_error(Display *, XErrorEvent *)
{
    return 0;
}

// The order of SetUp matters: the server must run before DISPLAY can name it, and DISPLAY and the
// error handler must be in place before either connection opens. A failed assertion leaves the
// later steps undone.
class x_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(start_xvfb(&server, SCREENS));
        setenv("DISPLAY", server.display.c_str(), 1);
        XSetErrorHandler(ignore_host_error);
        host_display = XOpenDisplay(nullptr);
        ASSERT_NE(host_display, nullptr);
        install_allegro(SYSTEM_NONE, &errno, atexit);
        // Makes the current palette, which WM_PAINT hands over, equal to the default_palette that
        // PaletteCopy compares the pixels with.
        set_palette(default_palette);

        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = test_window_proc;
        window_class.lpszClassName = TEST_CLASS;
        // Registered here and not in a fixture because a class name can be registered only once in
        // a process.
        ASSERT_NE(RegisterClassA(&window_class), 0);
    }

    void TearDown() override
    {
        // Null if SetUp stopped before the connection was opened; TearDown runs even then.
        if (host_display != nullptr)
            XCloseDisplay(host_display);
        host_display = nullptr;
        stop_xvfb(&server);
    }
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new x_environment);

// Holds one host window and our child in it. The host is made through the host's connection and
// the child through the platform's, so a test has to synchronise wherever one side relies on what
// the other has done.
class PreviewWindows : public ::testing::Test {
protected:
    Window host = None;
    HWND window = NULL;
    Colormap host_colormap = None;

    void SetUp() override
    {
        seen = seen_messages{};
        painted_bitmap = nullptr;
        quit_on_destroy = false;
    }

    void TearDown() override
    {
        // Our window goes before its host, because destroying the host would take the child with
        // it. A test whose window is already gone sets this to NULL.
        if (window != NULL)
            DestroyWindow(window);
        if (host != None)
            XDestroyWindow(host_display, host);
        if (host_colormap != None)
            XFreeColormap(host_display, host_colormap);
        // Waits until the server has carried out the destruction, so that nothing of this test is
        // left on the screen when the next begins.
        XSync(host_display, False);
        if (painted_bitmap != nullptr)
            destroy_bitmap(painted_bitmap);
        painted_bitmap = nullptr;
    }

    // A mapped SIDE by SIDE host window on `screen`, of `depth` (0: the
    // screen's own).
    void open_host(int screen, int depth)
    {
        Visual *visual = DefaultVisual(host_display, screen);
        int host_depth = DefaultDepth(host_display, screen);
        XSetWindowAttributes attributes = {};
        unsigned long mask = 0;
        if (depth != 0) {
            XVisualInfo wanted;
            ASSERT_TRUE(XMatchVisualInfo(host_display, screen, depth, TrueColor, &wanted));
            visual = wanted.visual;
            host_depth = depth;
            host_colormap = XCreateColormap(host_display, RootWindow(host_display, screen), visual, AllocNone);
            attributes.colormap = host_colormap;
            // A window whose depth differs from its parent's can't inherit the colormap or border.
            // Without its own colormap and border pixel the X server refuses it with BadMatch. The
            // pixels stay 0 from the initialiser.
            mask = CWColormap | CWBorderPixel | CWBackPixel;
        }
        host = XCreateWindow(host_display, RootWindow(host_display, screen), 0, 0, SIDE, SIDE, 0, host_depth,
                             InputOutput, visual, mask, &attributes);
        XMapWindow(host_display, host);
        // The platform uses another connection, and the server promises no order between two of
        // them. The host has to exist before our window is created in it.
        XSync(host_display, False);
    }

    HWND host_handle() const
    {
        // The platform's window handles are X window ids, so a cast is enough to pass a window
        // from one connection to the other.
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(host));
    }

    void open_window(DWORD style = WS_CHILD | WS_VISIBLE)
    {
        window = CreateWindowExA(0, TEST_CLASS, NULL, style, 0, 0, SIDE, SIDE, host_handle(), NULL, NULL, NULL);
        ASSERT_NE(window, nullptr) << GetLastError();
    }

    // Everything we sent has reached the server, and what it sent back has
    // reached us.
    static void sync_platform(void)
    {
        // False keeps the events that arrive in the queue, for the message loop to handle.
        XSync(x_display(), False);
    }
};

struct visual_case {
    const char *name;
    int screen;
    int depth;  // 0: the screen's own visual
};

void PrintTo(const visual_case &visual, std::ostream *out)
{
    *out << visual.name;
}

class PaletteCopy : public PreviewWindows, public ::testing::WithParamInterface<visual_case> {
};

// Allegro scales its 6-bit components to 8 bits by repeating the top bits.
int scale_6_to_8(int component)
{
    // The full 63 becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130, so the range ends exactly at
    // 0 and 255.
    return (component << 2) | (component >> 4);
}

struct channel {
    unsigned long mask;
    int shift;
    int bits;
};

// Counts the zeros below the mask, then the run of ones: 0xF800 gives shift 11 and 5 bits. An
// empty mask gives 0 and 0; the test for zero keeps the first loop from running forever.
channel channel_of(unsigned long mask)
{
    channel result = {mask, 0, 0};
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        result.shift++;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        result.bits++;
    }
    return result;
}

// Whether a channel of the pixel holds the 8-bit value at its precision.
bool channel_holds(unsigned long pixel, const channel &part, int value)
{
    // Narrow channels are compared with the value's top bits: 255 in 5 bits must be 31. Wider ones
    // must have the value on top; in a 10-bit channel the lowest two bits are left unchecked.
    const unsigned long stored = (pixel & part.mask) >> part.shift;
    if (part.bits <= 8)
        return stored == static_cast<unsigned long>(value >> (8 - part.bits));
    return (stored >> (part.bits - 8)) == static_cast<unsigned long>(value);
}

// Paints all 256 indices once, then reads the window back through the host's connection and
// compares each pixel with its palette entry, at the precision of the visual.
TEST_P(PaletteCopy, EveryIndexReachesTheWindowInItsPaletteColour)
{
    const visual_case &visual = GetParam();
    open_host(visual.screen, visual.depth);
    painted_bitmap = create_bitmap_ex(8, SIDE, SIDE);
    ASSERT_NE(painted_bitmap, nullptr);
    // Lays the indices out row by row: index 37 is at x 5, y 2. The reading loop below uses the
    // same arithmetic.
    for (int index = 0; index < PAL_SIZE; index++)
        putpixel(painted_bitmap, index % SIDE, index / SIDE, index);
    // The bitmap must be complete by now, since UpdateWindow paints at once, without the message
    // loop.
    open_window();
    UpdateWindow(window);
    ASSERT_EQ(seen.paints, 1);
    // The drawing went out on the platform's connection; unless it has reached the server, the
    // host could read the window too early.
    sync_platform();

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host_display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(window)),
                                     &attributes));
    // Our window must have taken on the host's depth; otherwise the pixels below would say nothing
    // about the visual under test.
    ASSERT_EQ(attributes.depth, visual.depth != 0 ? visual.depth : DefaultDepth(host_display, visual.screen));
    XImage *image = XGetImage(host_display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(window)), 0, 0,
                              SIDE, SIDE, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const channel red = channel_of(attributes.visual->red_mask);
    const channel green = channel_of(attributes.visual->green_mask);
    const channel blue = channel_of(attributes.visual->blue_mask);
    const unsigned long depth_bits = (1UL << attributes.depth) - 1;
    // The bits of the pixel that belong to no colour. A depth-32 pixel with three 8-bit colours
    // leaves 0xFF000000, which must be all ones, or opaque; where no bits are left over, the check
    // passes by itself.
    const unsigned long alpha = depth_bits & ~(red.mask | green.mask | blue.mask);
    int wrong = 0;
    for (int index = 0; index < PAL_SIZE; index++) {
        const unsigned long pixel = XGetPixel(image, index % SIDE, index / SIDE);
        const RGB &colour = default_palette[index];
        const bool right = channel_holds(pixel, red, scale_6_to_8(colour.r)) &&
                           channel_holds(pixel, green, scale_6_to_8(colour.g)) &&
                           channel_holds(pixel, blue, scale_6_to_8(colour.b)) && (pixel & alpha) == alpha;
        // Counts each wrong pixel but describes only the first five, so a broken conversion
        // doesn't print 256 messages.
        if (!right && wrong++ < 5)
            ADD_FAILURE() << "index " << index << " (" << int(colour.r) << ", " << int(colour.g) << ", "
                          << int(colour.b) << ") became pixel 0x" << std::hex << pixel;
    }
    EXPECT_EQ(wrong, 0);
    XDestroyImage(image);
}

// The first number picks the entry of SCREENS, so the order there matters. Depth32WithAlpha shares
// screen 1 with Depth24 and differs only in its visual.
INSTANTIATE_TEST_SUITE_P(Visuals, PaletteCopy,
                         ::testing::Values(visual_case{"Depth16", 0, 0}, visual_case{"Depth24", 1, 0},
                                           visual_case{"Depth32WithAlpha", 1, 32}, visual_case{"Depth30", 2, 0},
                                           visual_case{"Depth15", 3, 0}),
                         [](const ::testing::TestParamInfo<visual_case> &test) {
                             return std::string(test.param.name);
                         });

TEST_F(PreviewWindows, CreationSendsWMCreateWithTheArgumentsAndFitsTheHost)
{
    open_host(1, 0);
    RECT host_client;
    ASSERT_TRUE(GetClientRect(host_handle(), &host_client));
    EXPECT_EQ(host_client.right, SIDE);
    EXPECT_EQ(host_client.bottom, SIDE);

    // Left out of the default style here is WS_VISIBLE, so that creation and showing can be
    // checked apart.
    open_window(WS_CHILD);
    EXPECT_EQ(seen.creates, 1);
    EXPECT_EQ(seen.create.hwndParent, host_handle());
    EXPECT_EQ(seen.create.cx, SIDE);
    EXPECT_EQ(seen.create.cy, SIDE);
    EXPECT_STREQ(seen.create.lpszClass, TEST_CLASS);
    // Not shown yet, so nothing to paint.
    UpdateWindow(window);
    EXPECT_EQ(seen.paints, 0);
    // ShowWindow returns whether the window was visible before, hence false on the first showing.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    UpdateWindow(window);
    EXPECT_EQ(seen.paints, 1);
    EXPECT_EQ(seen.erases, 1);
}

// The mapping and two invalidations are all pending when the loop starts. They must be merged into
// one WM_PAINT, and that must come ahead of a timer already due.
TEST_F(PreviewWindows, ExposureAndInvalidationsComeAsOnePaintBeforeTheTimer)
{
    open_host(1, 0);
    open_window();
    ASSERT_NE(SetTimer(window, 1, 10, NULL), 0u);
    const RECT left_part = {0, 0, 4, 4};
    const RECT right_part = {10, 2, 12, 6};
    InvalidateRect(window, &left_part, FALSE);
    InvalidateRect(window, &right_part, FALSE);
    sync_platform();  // the exposure of the mapping has arrived
    struct timespec pause = {0, 30 * 1000000L};
    // The pause is 30 ms against a timer of 10 ms, so the tick is overdue and could come first if
    // the order were wrong.
    nanosleep(&pause, nullptr);  // and the timer is due

    MSG message;
    ASSERT_TRUE(GetMessageA(&message, NULL, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(message.hwnd, window);
    DispatchMessageA(&message);
    // The two rectangles together reach only to 12 across and 6 down; 16 for both shows that the
    // exposure of the whole window was merged in.
    EXPECT_EQ(seen.last_paint.rcPaint.right, SIDE);
    EXPECT_EQ(seen.last_paint.rcPaint.bottom, SIDE);
    EXPECT_TRUE(seen.last_paint.fErase);  // exposed, and nobody erased

    ASSERT_TRUE(GetMessageA(&message, NULL, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.wParam, 1u);
    DispatchMessageA(&message);
    // Still one after the timer message: the tick itself doesn't paint, and no second paint was
    // sent in between.
    EXPECT_EQ(seen.paints, 1);
    EXPECT_TRUE(KillTimer(window, 1));
}

TEST_F(PreviewWindows, TheQuitMessageComesBeforeAPendingPaint)
{
    open_host(1, 0);
    open_window();
    sync_platform();
    PostQuitMessage(7);
    MSG message;
    // GetMessageA returns false for the quit but fills in the message all the same, with the exit
    // code in wParam.
    EXPECT_FALSE(GetMessageA(&message, NULL, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    // The quit is handed out once and doesn't close the queue: the paint that was waiting still
    // follows.
    ASSERT_TRUE(GetMessageA(&message, NULL, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&message);
}

struct destruction_case {
    const char *name;
    bool host_destroys_host;  // else the host destroys only our window
};

void PrintTo(const destruction_case &way, std::ostream *out)
{
    *out << way.name;
}

class WindowDestroyedBy : public PreviewWindows, public ::testing::WithParamInterface<destruction_case> {
};

// Lets the host destroy the window behind the platform's back, so that the platform learns of it
// only from X, and checks that the window and its timer are then forgotten.
TEST_P(WindowDestroyedBy, TheWindowGetsWMDestroyOnceAndTheLoopEnds)
{
    open_host(0, 0);
    open_window();
    ASSERT_NE(SetTimer(window, 1, 15, NULL), 0u);
    quit_on_destroy = true;
    // The X id of our window, for the host to destroy it without going through DestroyWindow.
    const Window ours = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
    XDestroyWindow(host_display, GetParam().host_destroys_host ? host : ours);
    XSync(host_display, False);

    // WM_DESTROY goes straight to the procedure; the loop only sees the
    // quit it posts (paints and ticks of the window are gone with it).
    MSG message;
    // Ends only because WM_DESTROY posts the quit; nothing else here posts one.
    while (GetMessageA(&message, NULL, 0, 0))
        DispatchMessageA(&message);
    EXPECT_EQ(seen.destroys, 1);
    // False for both: the timer went with the window, and the handle no longer names one. Clearing
    // it afterwards keeps TearDown from trying again.
    EXPECT_FALSE(KillTimer(window, 1));
    EXPECT_FALSE(DestroyWindow(window));
    window = NULL;
}

INSTANTIATE_TEST_SUITE_P(Host, WindowDestroyedBy,
                         ::testing::Values(destruction_case{"DestroyingItsWindow", true},
                                           destruction_case{"DestroyingOnlyOurs", false}),
                         [](const ::testing::TestParamInfo<destruction_case> &test) {
                             return std::string(test.param.name);
                         });

// DestroyWindow sends WM_DESTROY itself, and the server then reports the same destruction as an
// event. The loop is run afterwards to show that the report doesn't send the message again.
TEST_F(PreviewWindows, DestroyWindowSendsWMDestroyOnceThoughXReportsItToo)
{
    open_host(0, 0);
    open_window();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(seen.destroys, 1);
    sync_platform();
    // Posted by hand because quit_on_destroy is off here, and the loop needs a quit to end.
    PostQuitMessage(0);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0))
        DispatchMessageA(&message);
    EXPECT_EQ(seen.destroys, 1);
    window = NULL;
}

// GDI's layouts put red highest; Allegro's own, before any graphics mode,
// lowest.
struct layout_case {
    int depth;
    int red;
};

void PrintTo(const layout_case &layout, std::ostream *out)
{
    *out << layout.depth;
}

class GdiColorFormat : public ::testing::TestWithParam<layout_case> {
};

// Opens no window, so it needs none of the PreviewWindows fixture; it checks only the colour
// layout Allegro is left with.
TEST_P(GdiColorFormat, PutsRedHighestAndBlueLowest)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_gdi_color_format();
    const layout_case &layout = GetParam();
    EXPECT_EQ(makecol_depth(layout.depth, 255, 0, 0), layout.red);
    // Blue has 5 bits at depths 15 and 16, so 255 becomes 31, or 0x1F; at 24 and 32 it keeps all
    // 8.
    EXPECT_EQ(makecol_depth(layout.depth, 0, 0, 255), layout.depth == 15 || layout.depth == 16 ? 0x1F : 0xFF);
}

// Red's 5 bits start at bit 10 in depth 15 and at bit 11 in depth 16, where green has 6; the
// deeper two put 8 bits at bit 16.
INSTANTIATE_TEST_SUITE_P(Depths, GdiColorFormat,
                         ::testing::Values(layout_case{15, 0x7C00}, layout_case{16, 0xF800},
                                           layout_case{24, 0xFF0000}, layout_case{32, 0xFF0000}),
                         [](const ::testing::TestParamInfo<layout_case> &test) {
                             return "Depth" + std::to_string(test.param.depth);
                         });

}  // namespace
