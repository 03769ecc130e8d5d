#include "tests/support/scripted_dialogs.h"

#include <utility>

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

DialogAction Call(std::function<void(HWND)> fn) {
    DialogAction a = action(DialogAction::Kind::Call);
    a.call = std::move(fn);
    return a;
}

const DialogControlState* DialogRun::control(int id) const {
    for (const DialogControlState& state : controls)
        if (state.control->id == id)
            return &state;
    return nullptr;
}

std::vector<WPARAM> DialogRun::commands() const {
    std::vector<WPARAM> out;
    for (const ProcedureCall& call : calls)
        if (call.message == WM_COMMAND)
            out.push_back(call.wparam);
    return out;
}

ScriptedDialogs::ScriptedDialogs() {
    dialog_set_backend(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    dialog_set_backend(nullptr);
}

void ScriptedDialogs::on_dialog(int template_id, std::vector<DialogAction> script) {
    scripts_[template_id].push_back(std::move(script));
}

bool ScriptedDialogs::run_dialog(DialogWindow& dialog) {
    if (!display_)
        return false;
    const size_t index = runs_.size();
    runs_.emplace_back();
    runs_[index].template_id = dialog.tmpl->resource_id;
    runs_[index].owner_template_id = dialog.owner ? dialog.owner->tmpl->resource_id : 0;
    dialog.backend_data = reinterpret_cast<void*>(index);

    std::vector<DialogAction> script;
    auto& queued = scripts_[dialog.tmpl->resource_id];
    if (!queued.empty()) {
        script = std::move(queued.front());
        queued.erase(queued.begin());
    }
    dialog_initialize(dialog);
    size_t step = 0;
    for (; step < script.size() && !dialog.ended; ++step)
        play(dialog, script[step]);

    DialogRun& run = runs_[index]; // nested runs may have moved the records
    run.ended = dialog.ended;
    run.actions_left = static_cast<int>(script.size() - step);
    if (!dialog.ended)
        dialog.result = -1;
    run.result = dialog.result;
    run.controls = dialog.controls;
    return true;
}

void ScriptedDialogs::play(DialogWindow& dialog, const DialogAction& action) {
    switch (action.kind) {
    case DialogAction::Kind::Click:
        dialog_click(dialog, action.control_id);
        break;
    case DialogAction::Kind::Select:
        dialog_select(dialog, action.control_id, action.index);
        break;
    case DialogAction::Kind::Enter:
        dialog_enter(dialog);
        break;
    case DialogAction::Kind::Escape:
    case DialogAction::Kind::Close:
        dialog_cancel(dialog);
        break;
    case DialogAction::Kind::Call:
        action.call(&dialog);
        break;
    }
}

void ScriptedDialogs::procedure_called(DialogWindow& dialog, UINT message, WPARAM wparam,
                                       LPARAM lparam, INT_PTR returned) {
    const auto index = reinterpret_cast<size_t>(dialog.backend_data);
    if (index < runs_.size())
        runs_[index].calls.push_back({message, wparam, lparam, returned});
}

int ScriptedDialogs::message_box(HWND owner, const char* text, const char* caption, UINT type) {
    if (!display_)
        return 0;
    boxes_.push_back({owner ? owner->tmpl->resource_id : 0, text, caption, type});
    return answer_;
}
