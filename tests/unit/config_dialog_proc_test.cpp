// The settings dialog's procedure alone, with EndDialog replaced by a
// recorder: which messages end the dialog, with which result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver_modes.h"

namespace {

const HWND DIALOG = reinterpret_cast<HWND>(static_cast<INT_PTR>(31));

struct dialog_record {
    std::vector<INT_PTR> ended;  // the results EndDialog was given, for DIALOG
    int other_ends = 0;          // EndDialog calls for any other window
};

dialog_record record;

}  // namespace

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    if (dialog == DIALOG)
        record.ended.push_back(result);
    else
        record.other_ends++;
    return TRUE;
}

// What the two dialog modes call besides; these tests never run them.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return 0; }

namespace {

WPARAM command(WORD control, WORD notification)
{
    return static_cast<WPARAM>(control) | (static_cast<WPARAM>(notification) << 16);
}

struct dialog_message_case {
    const char *name;
    UINT message;
    WPARAM wparam;
    bool ends;  // with the result 0, and the procedure returns TRUE
};

void PrintTo(const dialog_message_case &c, std::ostream *out)
{
    *out << c.name;
}

class ConfigDialogProc : public ::testing::TestWithParam<dialog_message_case> {
};

TEST_P(ConfigDialogProc, OnlyACommandWithNotificationZeroEndsItWithZero)
{
    const dialog_message_case &c = GetParam();
    record = dialog_record();
    const INT_PTR handled = config_dialog_proc(DIALOG, c.message, c.wparam, 0);
    EXPECT_EQ(handled, c.ends ? TRUE : FALSE);
    EXPECT_EQ(record.ended, c.ends ? std::vector<INT_PTR>{0} : std::vector<INT_PTR>{});
    EXPECT_EQ(record.other_ends, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ConfigDialogProc,
    ::testing::Values(dialog_message_case{"Yes", WM_COMMAND, command(IDOK, 0), true},
                      dialog_message_case{"IAgree", WM_COMMAND, command(IDCANCEL, 0), true},
                      dialog_message_case{"AnyControl", WM_COMMAND, command(8, 0), true},
                      dialog_message_case{"ANotification", WM_COMMAND, command(IDOK, 5), false},
                      dialog_message_case{"InitDialog", WM_INITDIALOG, 0, false},
                      dialog_message_case{"Close", WM_CLOSE, 0, false},
                      dialog_message_case{"Timer", WM_TIMER, command(IDOK, 0), false}),
    [](const ::testing::TestParamInfo<dialog_message_case> &case_info) {
        return std::string(case_info.param.name);
    });

}  // namespace
