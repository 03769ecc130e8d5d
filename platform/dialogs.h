// Modal dialogs from templates kept as data, their controls, and message boxes, with the
// calling conventions of the Windows dialog manager. A real backend draws them with FLTK;
// tests install a scripted backend that answers without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using HINSTANCE = void*;
struct DialogWindow;
using HWND = DialogWindow*;
using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using INT_PTR = intptr_t;
using BOOL = int;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Control kinds of a dialog template.
enum class ControlKind {
    DefaultPushButton,
    PushButton,
    AutoCheckBox,
    AutoThreeStateCheckBox,
    DropDownList, // drop-down list combo box with vertical scroll bar
    GroupBox,
    StaticLeft,
    StaticCenter,
};

struct DialogControl {
    int id; // -1 for controls that send nothing
    ControlKind kind;
    const char* text;
    int x, y, cx, cy; // dialog units
    bool enabled;
};

struct DialogTemplate {
    int resource_id;
    const char* caption;
    int cx, cy; // dialog units
    const char* font;
    int font_points;
    uint32_t style;
    std::vector<DialogControl> controls; // template order, which is also the tab order
};

// Makes a template's resource id into the name argument of DialogBoxParamA.
inline const char* MAKEINTRESOURCEA(int id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}

// Registers the templates that DialogBoxParamA can find by resource id.
void dialog_register_templates(const std::vector<const DialogTemplate*>& templates);

// Runs a modal dialog; returns the value given to EndDialog, or -1 when the template is
// unknown or no display can be opened.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* template_name, HWND owner,
                        DLGPROC procedure, LPARAM init_param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT SendDlgItemMessageA(HWND dialog, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The backend behind the calls above. The default draws with FLTK.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual INT_PTR run_dialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner,
                               DLGPROC procedure, LPARAM init_param) = 0;
    virtual BOOL end_dialog(HWND dialog, INT_PTR result) = 0;
    virtual LRESULT send_item_message(HWND dialog, int control_id, UINT message, WPARAM wparam,
                                      LPARAM lparam) = 0;
    virtual int message_box(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// Replaces the backend (tests); null restores the FLTK one. The caller keeps ownership.
void dialog_set_backend(DialogBackend* backend);
