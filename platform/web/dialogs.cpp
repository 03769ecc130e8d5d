// The dialog backend in the browser: each dialog is an HTML form on the page, made from its
// template (the caption, every control at its place in dialog units with its text, id and
// enabled state, check marks, combo entries), and DialogBoxParamA waits for the user through
// Asyncify. The page queues what the user does and wakes the program inside the user's own
// event, so what a click starts (the Run click asking for full screen and starting the sound)
// still counts as the user's gesture. Enter clicks the focused push button or else the
// default one; Escape and the form's close button send command 2, as on the desktop. A dialog
// over another leaves the one below inert until it goes. Message boxes are HTML boxes with the
// same caption and text and an OK button.
// Without a page (node, where the tests run) nothing can be shown: dialogs give -1 and message
// boxes 0, as the desktop does without a display.
// The page's side is web/library_dialogs.js, an emscripten JavaScript library.
#include "platform/dialogs.h"

extern "C" {
// Whether a page is there to show dialogs on.
int dialog_web_available();
// Makes the hidden form of the dialog at nesting depth (0 for the outermost); sizes in dialog
// units.
void dialog_web_open(int depth, const char* caption, int cx, int cy);
// Adds control index of the form: its id (-1 for none), kind name, text and place.
void dialog_web_add_control(int depth, int index, int id, const char* kind, const char* text, int x,
                            int y, int cx, int cy);
// Shows whether control index takes input, and its check mark (0, 1, 2 for indeterminate).
void dialog_web_show_state(int depth, int index, int enabled, int check);
// Empties a combo box's list, adds one entry, selects one (-1 for none).
void dialog_web_clear_items(int depth, int index);
void dialog_web_add_item(int depth, int index, const char* text);
void dialog_web_select_item(int depth, int index, int selection);
// Puts the form on the page, the one below it inert, the focus on its first push button.
void dialog_web_show(int depth);
// Waits (through Asyncify) for the user's next action on the form; writes its kind, the
// control id and the entry index into action[0..2].
void dialog_web_wait(int depth, int* action);
// Takes the form off the page and gives the one below its input back.
void dialog_web_close(int depth);
// Shows a message box and waits for its OK, Enter or Escape; the icon is the type's icon bits.
// Returns 1 once answered, 0 without a page.
int dialog_web_message_box(const char* text, const char* caption, int icon);
}

namespace {

// What dialog_web_wait reports; the page's side uses the same numbers.
enum WebAction { ACTION_CLICK = 1, ACTION_SELECT = 2, ACTION_ENTER = 3, ACTION_CANCEL = 4 };

const char* kind_name(ControlKind kind) {
    switch (kind) {
    case ControlKind::DefaultPushButton:
        return "default-button";
    case ControlKind::PushButton:
        return "button";
    case ControlKind::AutoCheckBox:
        return "check";
    case ControlKind::AutoThreeStateCheckBox:
        return "check3";
    case ControlKind::DropDownList:
        return "list";
    case ControlKind::GroupBox:
        return "group";
    case ControlKind::StaticLeft:
        return "static-left";
    case ControlKind::StaticCenter:
        return "static-center";
    }
    return "static-left";
}

// The depth of a dialog's form: how many dialogs it is nested in.
struct WebView {
    int depth;
};

int open_forms = 0; // forms on the page, the innermost dialog's last

void show_state(int depth, int index, const DialogControlState& state) {
    dialog_web_show_state(depth, index, state.enabled ? 1 : 0, state.check);
    if (state.control->kind != ControlKind::DropDownList)
        return;
    dialog_web_clear_items(depth, index);
    for (const std::string& item : state.items)
        dialog_web_add_item(depth, index, item.c_str());
    dialog_web_select_item(depth, index, state.selection);
}

void build_form(int depth, const DialogWindow& dialog) {
    const DialogTemplate& tmpl = *dialog.tmpl;
    dialog_web_open(depth, tmpl.caption ? tmpl.caption : "", tmpl.cx, tmpl.cy);
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const DialogControl& control = *dialog.controls[i].control;
        const int index = static_cast<int>(i);
        dialog_web_add_control(depth, index, control.id, kind_name(control.kind),
                               control.text ? control.text : "", control.x, control.y, control.cx,
                               control.cy);
        show_state(depth, index, dialog.controls[i]);
    }
}

// Hands one action of the user to the dialog layer, which calls the procedure.
void apply(DialogWindow& dialog, const int action[3]) {
    switch (action[0]) {
    case ACTION_CLICK:
        dialog_click(dialog, action[1]);
        break;
    case ACTION_SELECT:
        dialog_select(dialog, action[1], action[2]);
        break;
    case ACTION_ENTER:
        dialog_enter(dialog);
        break;
    case ACTION_CANCEL:
        dialog_cancel(dialog);
        break;
    default:
        break;
    }
}

class WebBackend : public DialogBackend {
public:
    bool run_dialog(DialogWindow& dialog) override {
        if (!dialog_web_available())
            return false;
        WebView view{open_forms++};
        build_form(view.depth, dialog);
        dialog.backend_data = &view;
        dialog_initialize(dialog);
        if (!dialog.ended)
            dialog_web_show(view.depth);
        while (!dialog.ended) {
            int action[3] = {0, 0, 0};
            dialog_web_wait(view.depth, action);
            apply(dialog, action);
        }
        dialog.backend_data = nullptr;
        dialog_web_close(view.depth);
        --open_forms;
        return true;
    }

    void control_changed(DialogWindow& dialog, const DialogControlState& control) override {
        const auto* view = static_cast<const WebView*>(dialog.backend_data);
        if (!view)
            return;
        const auto index = &control - dialog.controls.data();
        if (index >= 0 && static_cast<size_t>(index) < dialog.controls.size())
            show_state(view->depth, static_cast<int>(index), control);
    }

    int message_box(HWND, const char* text, const char* caption, UINT type) override {
        if (!dialog_web_message_box(text, caption, static_cast<int>(type & 0xf0)))
            return 0;
        return IDOK;
    }
};

} // namespace

DialogBackend& dialog_system_backend() {
    static WebBackend backend;
    return backend;
}
