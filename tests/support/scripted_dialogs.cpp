// The scripts and the records, the same on every system.
#include "tests/support/scripted_dialogs.h"

#include <utility>

// Common base of the builders below; steps that need no control or entry leave both numbers at 0.
static DialogAction action(DialogAction::Kind kind, int control_id = 0, int index = 0) {
    DialogAction a;
    a.kind = kind;
    a.control_id = control_id;
    a.index = index;
    return a;
}

DialogAction Click(int control_id) {
    return action(DialogAction::Kind::Click, control_id);
}

DialogAction Select(int control_id, int index) {
    return action(DialogAction::Kind::Select, control_id, index);
}

DialogAction Enter() {
    return action(DialogAction::Kind::Enter);
}

DialogAction Escape() {
    return action(DialogAction::Kind::Escape);
}

DialogAction Close() {
    return action(DialogAction::Kind::Close);
}

// The function is moved into the step and runs only when the script reaches it, so whatever it
// captures by reference must still exist then.
DialogAction Call(std::function<void(HWND)> fn) {
    DialogAction a = action(DialogAction::Kind::Call);
    a.call = std::move(fn);
    return a;
}

std::vector<WPARAM> DialogRun::commands() const {
    std::vector<WPARAM> out;
    for (const ProcedureCall& call : calls)
        if (call.message == WM_COMMAND)
            out.push_back(call.wparam);
    // Each value packs the control's id in its low word and the notification code in its high
    // word; a button click has code 0, so it equals the plain id.
    return out;
}

// Scripts of one template are used up in the order they were added, one per run.
void ScriptedDialogs::on_dialog(int template_id, std::vector<DialogAction> script) {
    scripts_[template_id].push_back(std::move(script));
}
