// The dialog manager: templates by resource id, the state of each running dialog's controls,
// and the messages between the user's actions and a dialog procedure. Drawing is left to the
// backend (the system's own, or a scripted one in tests).
#include "platform/dialogs.h"

#include <algorithm>

namespace {

// Runs modal dialogs by passing control between a backend and a dialog procedure. DialogBoxParamA
// builds a DialogWindow on its own stack, lists it in running_dialogs and hands it to the backend,
// which feeds the user's actions back through the dialog_* functions; these update control state
// and then call the procedure. The procedure answers through EndDialog and SendDlgItemMessageA,
// which accept a handle only while its dialog is listed. Templates must be registered before a
// dialog can open, and the globals below are used without a lock.
std::vector<const DialogTemplate*> registered_templates; // what DialogBoxParamA can find
DialogBackend* installed_backend = nullptr;              // null: the system's backend
std::vector<DialogWindow*> running_dialogs;              // innermost last

DialogBackend& backend() {
    return installed_backend ? *installed_backend : dialog_system_backend();
}

// The template with this resource id; null when none is registered.
const DialogTemplate* find_template(int resource_id) {
    for (const DialogTemplate* tmpl : registered_templates)
        if (tmpl->resource_id == resource_id)
            return tmpl;
    return nullptr;
}

// The running dialog behind a handle; null for a handle of no running dialog.
DialogWindow* running(HWND handle) {
    // Only pointer values are compared, so a handle whose dialog has already returned is looked up
    // without being dereferenced.
    auto found = std::find(running_dialogs.begin(), running_dialogs.end(), handle);
    return found == running_dialogs.end() ? nullptr : *found;
}

bool is_check_box(ControlKind kind) {
    return kind == ControlKind::AutoCheckBox || kind == ControlKind::AutoThreeStateCheckBox;
}

bool is_push_button(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton;
}

// Each message to a procedure goes through here, so that the backend also learns what was
// returned. The dialog is still valid after the call even if the procedure ended it, because
// EndDialog only sets fields.
INT_PTR call_procedure(DialogWindow& dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const INT_PTR returned = dialog.procedure(&dialog, message, wparam, lparam);
    backend().procedure_called(dialog, message, wparam, lparam, returned);
    return returned;
}

// The combo-box messages; control is known to be a drop-down list.
LRESULT combo_message(DialogControlState& control, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto count = static_cast<LRESULT>(control.items.size());
    switch (message) {
    case CB_RESETCONTENT:
        control.items.clear();
        // An index into the removed entries would mean nothing, so the selection goes back to
        // none.
        control.selection = -1;
        return 0;
    case CB_ADDSTRING:
        if (lparam == 0)
            return CB_ERR;
        control.items.emplace_back(reinterpret_cast<const char*>(lparam));
        // count was taken before the entry was added, so it is the new entry's index: 0 for the
        // first, 2 when two were there already.
        return count;
    case CB_SETCURSEL: {
        // wparam is unsigned; the cast through intptr_t turns an all-ones value back into -1. That
        // clears the selection and answers CB_ERR, as does any other index outside the list.
        const auto index = static_cast<LRESULT>(static_cast<intptr_t>(wparam));
        control.selection = (index >= 0 && index < count) ? static_cast<int>(index) : -1;
        return control.selection < 0 ? CB_ERR : index;
    }
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return control.selection < 0 ? CB_ERR : control.selection;
    default:
        return 0;
    }
}

// The check-box messages; control is known to be a check box.
LRESULT check_message(DialogControlState& control, UINT message, WPARAM wparam) {
    switch (message) {
    case BM_SETCHECK:
        // Values above 2 count as checked. 2 itself survives only in a three-state box: sent to an
        // AutoCheckBox, it is stored as 1.
        control.check = wparam <= 2 ? static_cast<int>(wparam) : BST_CHECKED;
        if (control.check == 2 && control.control->kind != ControlKind::AutoThreeStateCheckBox)
            control.check = BST_CHECKED;
        return 0;
    case BM_GETCHECK:
        return control.check;
    default:
        return 0;
    }
}

} // namespace

DialogControlState* DialogWindow::control(int id) {
    for (DialogControlState& state : controls)
        if (state.control->id == id)
            return &state;
    return nullptr;
}

const DialogControlState* DialogWindow::control(int id) const {
    // The other overload only searches, so dropping const here modifies nothing, and the result is
    // const again.
    return const_cast<DialogWindow*>(this)->control(id);
}

void dialog_register_templates(const std::vector<const DialogTemplate*>& templates) {
    for (const DialogTemplate* tmpl : templates) {
        auto same_id = [tmpl](const DialogTemplate* t) {
            return t->resource_id == tmpl->resource_id;
        };
        // A later template replaces an earlier one with the same id, even within one call, so
        // find_template has at most one match. Only the pointers are kept: the templates must
        // outlive their registration.
        std::erase_if(registered_templates, same_id);
        registered_templates.push_back(tmpl);
    }
}

void dialog_set_backend(DialogBackend* replacement) {
    installed_backend = replacement;
}

INT_PTR DialogBoxParamA(HINSTANCE, const char* template_name, HWND owner, DLGPROC procedure,
                        LPARAM init_param) {
    // Names are resource ids made by MAKEINTRESOURCEA; named templates are not kept.
    const auto id = reinterpret_cast<uintptr_t>(template_name);
    // An id such as 120 arrives as the pointer value 120. Anything above 0xffff is taken for the
    // address of a real name and ends in -1 without being read.
    const DialogTemplate* tmpl = id <= 0xffff ? find_template(static_cast<int>(id)) : nullptr;
    if (!tmpl || !procedure)
        return -1;

    DialogWindow dialog;
    dialog.tmpl = tmpl;
    dialog.owner = running(owner);
    dialog.procedure = procedure;
    dialog.init_param = init_param;
    dialog.controls.reserve(tmpl->controls.size());
    for (const DialogControl& control : tmpl->controls) {
        DialogControlState state;
        // The state points into the template's own vector, which must therefore not change while
        // the dialog runs.
        state.control = &control;
        state.enabled = control.enabled;
        dialog.controls.push_back(std::move(state));
    }
    // The dialog must be listed before the backend runs, since the procedure may already fill
    // controls or call EndDialog during WM_INITDIALOG, and both look the handle up. It is taken
    // off again before the local object goes away.
    running_dialogs.push_back(&dialog);
    const bool shown = backend().run_dialog(dialog);
    std::erase(running_dialogs, &dialog);
    // When the backend returns true without EndDialog having been called, the answer is the
    // initial result, 0.
    return shown ? dialog.result : -1;
}

BOOL EndDialog(HWND handle, INT_PTR result) {
    DialogWindow* dialog = running(handle);
    if (!dialog)
        return FALSE;
    // Nothing is torn down here; the backend's loop stops once it sees the flag. A second call
    // before that replaces the result.
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND handle, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam) {
    DialogWindow* dialog = running(handle);
    DialogControlState* control = dialog ? dialog->control(control_id) : nullptr;
    if (!control)
        return 0;
    LRESULT result = 0;
    if (control->control->kind == ControlKind::DropDownList)
        result = combo_message(*control, message, wparam, lparam);
    else if (is_check_box(control->control->kind))
        result = check_message(*control, message, wparam);
    else
        return 0;
    // The three queries change nothing, so the backend is not told of them. Other messages are
    // reported even when they failed or were not recognised.
    if (message != BM_GETCHECK && message != CB_GETCOUNT && message != CB_GETCURSEL)
        backend().control_changed(*dialog, *control);
    return result;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    return backend().message_box(running(owner), text ? text : "", caption ? caption : "Error",
                                 type);
}

void dialog_initialize(DialogWindow& dialog) {
    call_procedure(dialog, WM_INITDIALOG, 0, dialog.init_param);
}

void dialog_click(DialogWindow& dialog, int control_id) {
    DialogControlState* control = dialog.control(control_id);
    if (!control || !control->enabled)
        return;
    const ControlKind kind = control->control->kind;
    if (!is_push_button(kind) && !is_check_box(kind))
        return;
    if (kind == ControlKind::AutoCheckBox)
        control->check = control->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    if (kind == ControlKind::AutoThreeStateCheckBox)
        control->check = (control->check + 1) % 3;
    // The new state is stored and shown before WM_COMMAND goes out, so a procedure that sends
    // BM_GETCHECK in response reads the value after the click.
    if (is_check_box(kind))
        backend().control_changed(dialog, *control);
    call_procedure(dialog, WM_COMMAND, static_cast<WPARAM>(control_id & 0xffff), 0);
}

void dialog_select(DialogWindow& dialog, int control_id, int index) {
    DialogControlState* control = dialog.control(control_id);
    if (!control || !control->enabled || control->control->kind != ControlKind::DropDownList ||
        index < 0 || index >= static_cast<int>(control->items.size()))
        return;
    control->selection = index;
    backend().control_changed(dialog, *control);
    // The notification sits above the low 16 bits and the id within them: a pick in combo box 5
    // sends 0x10005, while a button click leaves the upper part 0.
    call_procedure(dialog, WM_COMMAND, CBN_SELCHANGE << 16 | (control_id & 0xffff), 0);
}

void dialog_enter(DialogWindow& dialog) {
    for (const DialogControlState& control : dialog.controls)
        if (control.control->kind == ControlKind::DefaultPushButton) {
            // Only the first default button counts. If it is disabled, the click does nothing and
            // IDOK is not sent in its place.
            dialog_click(dialog, control.control->id);
            return;
        }
    call_procedure(dialog, WM_COMMAND, IDOK, 0);
}

void dialog_cancel(DialogWindow& dialog) {
    call_procedure(dialog, WM_COMMAND, IDCANCEL, 0);
}
