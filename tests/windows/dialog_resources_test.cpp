// The Configuration dialog and the About box as the system's dialog manager makes them from
// this program's resources: each control's class, id, text, style and place (the template's
// dialog units through MapDialogRect) must be the template table's, in the table's order.
#include "app/config_dialog.h"
#include "tools/winres/rc_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A control of a dialog the system made.
struct MadeControl {
    std::string window_class;
    int id;
    std::string text;
    uint32_t style;
    RECT rect; // in the dialog's client coordinates
};

INT_PTR CALLBACK quiet_procedure(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::string class_name(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string text_of(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<MadeControl> controls_of(HWND dialog) {
    std::vector<MadeControl> made;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        MadeControl control{class_name(child),
                            GetDlgCtrlID(child),
                            text_of(child),
                            static_cast<uint32_t>(GetWindowLongA(child, GWL_STYLE)),
                            {}};
        GetWindowRect(child, &control.rect);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&control.rect), 2);
        made.push_back(control);
    }
    return made;
}

// The template's dialog units in the dialog's pixels: the dialog manager maps the place and
// the size each on its own, so the far edges are their sums.
RECT pixels_of(HWND dialog, const DialogControl& control) {
    RECT mapped{control.x, control.y, control.cx, control.cy};
    MapDialogRect(dialog, &mapped);
    return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

class DialogResources : public ::testing::TestWithParam<const DialogTemplate*> {};

TEST_P(DialogResources, ListTheTemplatesControls) {
    const DialogTemplate& tmpl = *GetParam();
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(tmpl.resource_id),
                                     nullptr, quiet_procedure, 0);
    ASSERT_NE(dialog, nullptr) << "no dialog resource " << tmpl.resource_id << ", error "
                               << GetLastError();
    EXPECT_EQ(text_of(dialog), tmpl.caption);
    const std::vector<MadeControl> made = controls_of(dialog);
    ASSERT_EQ(made.size(), tmpl.controls.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const DialogControl& wanted = tmpl.controls[i];
        const ResourceControl resource = rc_control(wanted);
        const MadeControl& got = made[i];
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + wanted.text + "\"");
        EXPECT_STRCASEEQ(got.window_class.c_str(), resource.window_class);
        EXPECT_EQ(static_cast<int16_t>(got.id), static_cast<int16_t>(wanted.id));
        if (wanted.kind != ControlKind::DropDownList) { // a combo box's text is its selection
            EXPECT_EQ(got.text, wanted.text);
        }
        // A combo box hands its scroll bar to its list, whose style then carries it.
        const uint32_t kept = wanted.kind == ControlKind::DropDownList
                                  ? resource.style & ~uint32_t{WS_VSCROLL}
                                  : resource.style;
        EXPECT_EQ(got.style & kept, kept) << std::hex << got.style;
        EXPECT_EQ(got.style & 0xf, resource.style & 0xf) << std::hex << got.style; // the kind
        EXPECT_EQ((got.style & WS_DISABLED) != 0, !wanted.enabled);
        const RECT place = pixels_of(dialog, wanted);
        EXPECT_EQ(got.rect.left, place.left);
        EXPECT_EQ(got.rect.top, place.top);
        EXPECT_EQ(got.rect.right, place.right);
        if (wanted.kind != ControlKind::DropDownList) { // the height given is the open list's
            EXPECT_EQ(got.rect.bottom, place.bottom);
        }
    }
    DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(ConfigurationAndAbout, DialogResources,
                         ::testing::Values(&config_dialog_template, &about_dialog_template),
                         [](const auto& info) { return std::string(info.param->caption); });

// The 8-point font of the templates: a dialog unit is a quarter of its average character
// width, so 4 x 8 units are more than a pixel and the dialog is not made in the system font.
TEST(DialogResources, UseTheTemplatesFont) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr),
                                     MAKEINTRESOURCEA(config_dialog_template.resource_id), nullptr,
                                     quiet_procedure, 0);
    ASSERT_NE(dialog, nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA described{};
    ASSERT_NE(GetObjectA(font, sizeof described, &described), 0);
    HDC screen = GetDC(nullptr);
    const int points = MulDiv(-described.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(points, config_dialog_template.font_points);
    DestroyWindow(dialog);
}

} // namespace
