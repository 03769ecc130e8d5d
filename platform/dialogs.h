// Modal dialogs from templates kept as data, their controls, and message boxes, with the
// calling conventions of the Windows dialog manager. On Windows they are the system's own:
// the templates are compiled into the program's resources (tools/winres) and the names below
// come from <windows.h>. Elsewhere this file declares the same names over a dialog manager of
// our own, whose real backend draws them (FLTK windows on Linux, HTML forms in the browser);
// tests install a scripted backend that answers
// without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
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
constexpr LRESULT CB_ERR = -1;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
#endif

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

// Registers the templates that DialogBoxParamA can find by resource id. On Windows the
// resources hold them already and this does nothing.
void dialog_register_templates(const std::vector<const DialogTemplate*>& templates);

#if !defined(_WIN32)
// Makes a template's resource id into the name argument of DialogBoxParamA.
inline const char* MAKEINTRESOURCEA(int id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}

// Runs a modal dialog; returns the value given to EndDialog, or -1 when the template is
// unknown, the procedure is null or no display can be opened.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* template_name, HWND owner,
                        DLGPROC procedure, LPARAM init_param);
// Ends a running dialog once its procedure returns; FALSE for a dialog that is not running.
BOOL EndDialog(HWND dialog, INT_PTR result);
// BM_SETCHECK, BM_GETCHECK, CB_RESETCONTENT, CB_ADDSTRING (lparam: the text), CB_SETCURSEL,
// CB_GETCOUNT and CB_GETCURSEL, answered as Windows does (CB_ERR -1 for a bad entry); 0 for
// an unknown dialog, control or message.
LRESULT SendDlgItemMessageA(HWND dialog, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam);
// Shows text with caption and the icon and buttons of type; returns the button pressed, or 0
// when no box can be shown.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// --- For dialog backends ---------------------------------------------------------------
// The dialog layer keeps every control's state and speaks to the procedure; a backend shows
// the dialog, turns the user's actions into the calls below and mirrors state changes.

// One control of a running dialog.
struct DialogControlState {
    const DialogControl* control = nullptr; // its template entry
    int check = BST_UNCHECKED;      // check boxes: BST_UNCHECKED, BST_CHECKED or 2 (indeterminate)
    std::vector<std::string> items; // combo boxes: the entries, in order
    int selection = -1;             // combo boxes: the selected entry, -1 for none
    bool enabled = true;
};

// A running dialog; its address is the HWND the procedure receives.
struct DialogWindow {
    const DialogTemplate* tmpl = nullptr;
    HWND owner = nullptr; // the owning dialog, or null
    DLGPROC procedure = nullptr;
    LPARAM init_param = 0;
    std::vector<DialogControlState> controls; // template order
    bool ended = false;                       // EndDialog was called
    INT_PTR result = 0;                       // the value given to EndDialog
    void* backend_data = nullptr;             // the backend's own view of the dialog

    // The first control with this id; null when there is none.
    DialogControlState* control(int id);
    const DialogControlState* control(int id) const;
};

// What the user can do to a dialog; each ends in a call of the procedure.
// Sends WM_INITDIALOG with the init parameter.
void dialog_initialize(DialogWindow& dialog);
// A click on control id: an enabled push button sends WM_COMMAND id; an enabled automatic
// check box first toggles (three-state ones cycle unchecked, checked, indeterminate). Clicks
// on disabled or unknown controls, statics and group boxes do nothing.
void dialog_click(DialogWindow& dialog, int control_id);
// The user picks entry index of combo box id: it is selected and WM_COMMAND
// (CBN_SELCHANGE << 16 | id) is sent. Out-of-range entries and disabled boxes do nothing.
void dialog_select(DialogWindow& dialog, int control_id, int index);
// Enter: a click on the default push button (WM_COMMAND IDOK when the dialog has none).
void dialog_enter(DialogWindow& dialog);
// Escape or the window's close button: WM_COMMAND IDCANCEL, whatever the dialog's buttons.
void dialog_cancel(DialogWindow& dialog);

constexpr WPARAM CBN_SELCHANGE = 1;

// The backend behind the calls above. The default is the system's own.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // Shows the dialog (owned by dialog.owner when set), calls dialog_initialize, then turns
    // the user's actions into dialog_* calls until dialog.ended, and takes the dialog off the
    // screen. If the procedure ends the dialog during initialisation it is never shown.
    // Returns false when the dialog cannot be shown at all (no display).
    virtual bool run_dialog(DialogWindow& dialog) = 0;
    // A control's state was changed by SendDlgItemMessageA; show the change.
    virtual void control_changed(DialogWindow& dialog, const DialogControlState& control) = 0;
    // Called after each call of a procedure, with what it returned.
    virtual void procedure_called(DialogWindow& dialog, UINT message, WPARAM wparam, LPARAM lparam,
                                  INT_PTR returned) {
        (void)dialog, (void)message, (void)wparam, (void)lparam, (void)returned;
    }
    // Shows a message box and returns the button pressed (IDOK); 0 when it cannot be shown.
    virtual int message_box(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// Replaces the backend (tests); null restores the system's own. The caller keeps ownership.
void dialog_set_backend(DialogBackend* backend);
// The system's own backend: FLTK on Linux (linux/dialogs.cpp), HTML forms in the browser
// (web/dialogs.cpp).
DialogBackend& dialog_system_backend();
#endif
