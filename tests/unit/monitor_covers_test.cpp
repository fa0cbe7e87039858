// The covers of the other monitors alone, with the Win32 calls they make
// replaced by recorders over a made-up layout of monitors: which monitors get
// a cover, where, of what kind, shown how, and that every one made is
// destroyed again.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "monitor_covers.h"

namespace {

// Defines the Win32 functions under their real names, so that the calls of the cover code land
// here, and answers them from the global layout. The calls that make, show, paint and destroy
// covers or handle their messages are written to one ordered log as text, with a remark added when
// an argument is not the expected one. The tests set the layout, run cover_other_monitors,
// handle_cover_messages and remove_monitor_covers in that order, and compare the log with the
// exact lines expected. This state is shared by all the tests, so each resets what it relies on
// before covering.
struct monitor {
    RECT area;
    bool primary;
};

// The layout the recorders report, and what they were asked.
std::vector<monitor> layout;
// Plain queries such as GetMonitorInfoA leave no line here, so the cover code may ask them as
// often as it likes without upsetting a comparison.
std::vector<std::string> calls;
std::vector<HWND> made;
// Not reset between tests: handles go on counting up, so a handle kept from an earlier test cannot
// pass for a new one.
int next_window = 100;
int failing_creation = -1;  // the creation, counted from 0, that fails
// Counts attempts, the failed one included.
int creations = 0;
int pending_messages = 0;
const HINSTANCE INSTANCE = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(7));
// Only its address matters, as the handle that stands for the black brush.
int black_brush;

HMONITOR monitor_handle(std::size_t index)
{
    // Counted from 1, because index 0 would otherwise give a NULL handle, which means no monitor.
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(index + 1));
}

std::string area_text(int x, int y, int width, int height)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags)
{
    for (std::size_t index = 0; index < layout.size(); index++) {
        const RECT &area = layout[index].area;
        // The right and bottom edges lie outside: with areas 0 to 640 and 640 to 1280, x 640
        // belongs to the second monitor.
        if (point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom)
            return monitor_handle(index);
    }
    if (flags != MONITOR_DEFAULTTOPRIMARY)
        return NULL;
    for (std::size_t index = 0; index < layout.size(); index++)
        if (layout[index].primary)
            return monitor_handle(index);
    return NULL;
}

BOOL WINAPI EnumDisplayMonitors(HDC dc, const RECT *clip, MONITORENUMPROC callback, LPARAM data)
{
    // Logged only when the arguments are unexpected; the extra line then makes the comparison of
    // the log fail.
    if (dc != NULL || clip != nullptr)
        calls.push_back("EnumDisplayMonitors with a device context or a clip");
    for (std::size_t index = 0; index < layout.size(); index++) {
        // A copy, so that the callback cannot change the layout through the pointer it gets.
        RECT area = layout[index].area;
        if (!callback(monitor_handle(index), NULL, &area, data))
            break;
    }
    return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR handle, LPMONITORINFO info)
{
    // A NULL handle wraps round to the largest index and is turned down by the bounds check below.
    const std::size_t index = static_cast<std::size_t>(reinterpret_cast<INT_PTR>(handle)) - 1;
    // As in Win32, the caller has to fill in cbSize before the call.
    if (index >= layout.size() || info->cbSize != sizeof(MONITORINFO))
        return FALSE;
    info->rcMonitor = layout[index].area;
    info->rcWork = layout[index].area;
    info->dwFlags = layout[index].primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    return object == BLACK_BRUSH ? &black_brush : NULL;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class)
{
    calls.push_back(std::string("RegisterClassA ") + window_class->lpszClassName +
                    (window_class->hbrBackground == static_cast<HBRUSH>(static_cast<HGDIOBJ>(&black_brush))
                         ? " black"
                         : " not black") +
                    (window_class->hInstance == INSTANCE ? "" : " of another module"));
    return 1;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    (void)window_name;
    (void)menu;
    (void)param;
    std::string call = std::string("CreateWindowExA ") + class_name + " " + area_text(x, y, width, height);
    const DWORD cover_ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // Further extended styles are allowed, but these three must all be there.
    if ((ex_style & cover_ex_style) != cover_ex_style)
        call += " not topmost, tool and no-activate";
    // Compared whole, so WS_VISIBLE would be noticed too: a cover has to be made hidden and then
    // shown without activating.
    if (style != WS_POPUP)
        call += " not a hidden popup";
    if (parent != NULL || instance != INSTANCE)
        call += " with a parent or of another module";
    calls.push_back(call);
    // The attempt is already in the log when it fails, but its window never gets into made. With
    // failing_creation at -1 no attempt fails.
    if (creations++ == failing_creation)
        return NULL;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(next_window++));
    made.push_back(window);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int show_command)
{
    calls.push_back("ShowWindow " + std::to_string(reinterpret_cast<INT_PTR>(window)) +
                    (show_command == SW_SHOWNOACTIVATE ? " without activating" : " activating"));
    return FALSE;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    calls.push_back("UpdateWindow " + std::to_string(reinterpret_cast<INT_PTR>(window)));
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    calls.push_back("DestroyWindow " + std::to_string(reinterpret_cast<INT_PTR>(window)));
    return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filter_min, UINT filter_max, UINT remove)
{
    // Logged before the queue is looked at, so the look that finds nothing and ends a loop shows
    // as well.
    calls.push_back("PeekMessageA" + std::string(window == NULL && filter_min == 0 && filter_max == 0 &&
                                                         remove == PM_REMOVE
                                                     ? ""
                                                     : " filtered or not removing"));
    if (pending_messages == 0)
        return FALSE;
    pending_messages--;
    *message = MSG();
    // WM_PAINT is 15, the number DispatchMessageA then writes to the log.
    message->message = WM_PAINT;
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message)
{
    calls.push_back("DispatchMessageA " + std::to_string(message->message));
    return 0;
}

DWORD WINAPI GetLastError(void)
{
    return ERROR_SUCCESS;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

namespace {

struct layout_case {
    const char *name;
    std::vector<monitor> monitors;
    std::vector<std::string> covers;  // the area of each cover, in the order made
};

void PrintTo(const layout_case &layout_case, std::ostream *out)
{
    *out << layout_case.name;
}

class MonitorCovers : public ::testing::TestWithParam<layout_case> {
protected:
    void SetUp() override
    {
        layout = GetParam().monitors;
        calls.clear();
        made.clear();
        creations = 0;
        failing_creation = -1;
        pending_messages = 0;
    }
    // The cover code keeps its covers between calls, so they are removed here lest they carry over
    // into the next test.
    void TearDown() override { remove_monitor_covers(); }
};

// What covering the monitors of the layout makes, cover by cover.
std::vector<std::string> expected_covering(const std::vector<std::string> &covers)
{
    std::vector<std::string> expected;
    if (!covers.empty())
        expected.push_back("RegisterClassA sscover black");
    // Foretells the handles from the counter, so this must run before the covers are made: at 100,
    // two covers get 100 and 101.
    int window = next_window;
    for (const std::string &area : covers) {
        const std::string handle = std::to_string(window++);
        expected.push_back("CreateWindowExA sscover " + area);
        expected.push_back("ShowWindow " + handle + " without activating");
        expected.push_back("UpdateWindow " + handle);
    }
    return expected;
}

TEST_P(MonitorCovers, CoverEveryMonitorButThePrimaryAndAreAllDestroyedAtTheEnd)
{
    const std::vector<std::string> expected = expected_covering(GetParam().covers);
    cover_other_monitors(INSTANCE);
    EXPECT_EQ(calls, expected);

    // Their messages are handled while they are up, and only then.
    calls.clear();
    // Two messages take three looks, the last finding none. Without covers not even one look is
    // expected.
    pending_messages = 2;
    handle_cover_messages();
    if (GetParam().covers.empty())
        EXPECT_TRUE(calls.empty());
    else
        EXPECT_EQ(calls, (std::vector<std::string>{"PeekMessageA", "DispatchMessageA 15", "PeekMessageA",
                                                   "DispatchMessageA 15", "PeekMessageA"}));

    calls.clear();
    remove_monitor_covers();
    std::vector<std::string> destroyed;
    // Covers go in the reverse of the order they were made in.
    for (auto window = made.rbegin(); window != made.rend(); ++window)
        destroyed.push_back("DestroyWindow " + std::to_string(reinterpret_cast<INT_PTR>(*window)));
    EXPECT_EQ(calls, destroyed);

    // A second removal must do nothing. The message reads calls[0] only when the check fails, and
    // then there is an entry to read.
    calls.clear();
    handle_cover_messages();
    remove_monitor_covers();
    EXPECT_TRUE(calls.empty()) << "after the end: " << calls[0];
}

// Monitors are given as left, top, right, bottom, but covers as place and size: -1280,-200 to
// 0,824 becomes "-1280,-200 1280x1024".
INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorCovers,
    ::testing::Values(
        layout_case{"OneMonitor", {{{0, 0, 640, 480}, true}}, {}},
        layout_case{"ASecondOneToTheRight",
                    {{{0, 0, 640, 480}, true}, {{640, 0, 1920, 1024}, false}},
                    {"640,0 1280x1024"}},
        // Listed first, left of and above the primary: negative places.
        layout_case{"PrimaryInTheMiddleListedSecond",
                    {{{-1280, -200, 0, 824}, false}, {{0, 0, 640, 480}, true}, {{640, 0, 1664, 768}, false}},
                    {"-1280,-200 1280x1024", "640,0 1024x768"}},
        layout_case{"PrimaryListedLastBelowAnother",
                    {{{0, -1080, 1920, 0}, false}, {{0, 0, 640, 480}, true}},
                    {"0,-1080 1920x1080"}}),
    [](const ::testing::TestParamInfo<layout_case> &case_info) { return std::string(case_info.param.name); });

TEST(MonitorCoversMade, ACoverThatCannotBeMadeIsLeftOutAndTheOthersStay)
{
    layout = {{{0, 0, 640, 480}, true}, {{640, 0, 1280, 480}, false}, {{1280, 0, 1920, 480}, false}};
    calls.clear();
    made.clear();
    creations = 0;
    // Fails the first attempt, the cover at 640, so the one at 1280 is the survivor.
    failing_creation = 0;
    cover_other_monitors(INSTANCE);
    ASSERT_EQ(made.size(), 1u);
    const std::string survivor = std::to_string(reinterpret_cast<INT_PTR>(made[0]));
    EXPECT_EQ(calls.back(), "UpdateWindow " + survivor);

    calls.clear();
    remove_monitor_covers();
    // Exactly one line: nothing is destroyed for the cover that was never made.
    EXPECT_EQ(calls, (std::vector<std::string>{"DestroyWindow " + survivor}));
}

}  // namespace

namespace {

// More monitors than there can be covers: the first 16 others are covered,
// nothing is written past the last cover, and every one made goes again.
TEST(MonitorCoversMade, EighteenMonitorsGetSixteenCovers)
{
    layout.clear();
    // Index 0 is the primary, which leaves 17 others, one more than can be covered.
    for (int index = 0; index < 18; index++)
        layout.push_back({{index * 640, 0, index * 640 + 640, 480}, index == 0});
    calls.clear();
    made.clear();
    creations = 0;
    // No fixture resets this here, and the test above leaves it at 0, which would fail the first
    // cover.
    failing_creation = -1;
    cover_other_monitors(INSTANCE);
    ASSERT_EQ(made.size(), 16u);
    // The log ends with the sixteenth cover, so no further creation was tried after it.
    EXPECT_EQ(calls.back(), "UpdateWindow " + std::to_string(reinterpret_cast<INT_PTR>(made.back())));

    calls.clear();
    remove_monitor_covers();
    EXPECT_EQ(calls.size(), 16u);
    calls.clear();
    remove_monitor_covers();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
