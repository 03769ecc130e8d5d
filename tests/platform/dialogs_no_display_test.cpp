// The FLTK backend where no X display can be opened: dialogs and message boxes report it by
// their return values instead of ending the process.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const DialogTemplate TEMPLATE = {
    301,
    "Lonely",
    50,
    30,
    "MS Sans Serif",
    8,
    0,
    {{1, ControlKind::DefaultPushButton, "OK", 1, 1, 20, 10, true}},
};

int procedure_calls = 0;
INT_PTR count_proc(HWND, UINT, WPARAM, LPARAM) {
    ++procedure_calls;
    return FALSE;
}

TEST(FltkDialogs, WithoutDisplayDialogsGiveMinusOneAndTheProcessGoesOn) {
    unsetenv("DISPLAY");
    dialog_register_templates({&TEMPLATE});
    dialog_set_backend(nullptr);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(301), nullptr, count_proc, 0), -1);
    EXPECT_EQ(procedure_calls, 0);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "Error", MB_ICONERROR), 0);
}

} // namespace
