// The scripted backend of the portable dialog manager: scripts played with the manager's
// dialog_* calls, records kept from the backend's hooks.
#include "tests/support/scripted_dialogs.h"

// Returns the first match as a pointer into this record's own list, so it lasts only as long as
// that list is unchanged.
const DialogControlState* DialogRun::control(int id) const {
    for (const DialogControlState& state : controls)
        if (state.control->id == id)
            return &state;
    return nullptr;
}

ScriptedDialogs::ScriptedDialogs() {
    dialog_set_backend(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    dialog_set_backend(nullptr);
}

// Plays one dialog from start to finish before returning. A step may open another dialog, which
// re-enters this function and adds its own record to runs_.
bool ScriptedDialogs::run_dialog(DialogWindow& dialog) {
    if (!display_)
        return false;
    const size_t index = runs_.size();
    runs_.emplace_back();
    runs_[index].template_id = dialog.tmpl->resource_id;
    runs_[index].owner_template_id = dialog.owner ? dialog.owner->tmpl->resource_id : 0;
    // Stores the index, not a pointer, because a nested run can make runs_ reallocate. It is set
    // before dialog_initialize so that messages sent from there already find their record.
    dialog.backend_data = reinterpret_cast<void*>(index);

    std::vector<DialogAction> script;
    auto& queued = scripts_[dialog.tmpl->resource_id];
    if (!queued.empty()) {
        // The script leaves the queue before it is played, so a nested run of the same template
        // gets the next one.
        script = std::move(queued.front());
        queued.erase(queued.begin());
    }
    dialog_initialize(dialog);
    size_t step = 0;
    // A procedure may end the dialog at any step, even during initialization. If the second of
    // three steps ends it, step stops at 2 and actions_left is 1.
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
        // The function must be set, since calling an empty std::function throws.
        action.call(&dialog);
        break;
    }
}

void ScriptedDialogs::procedure_called(DialogWindow& dialog, UINT message, WPARAM wparam,
                                       LPARAM lparam, INT_PTR returned) {
    // Leads back to the record of the dialog that got the message, which need not be the newest
    // one.
    const auto index = reinterpret_cast<size_t>(dialog.backend_data);
    if (index < runs_.size())
        runs_[index].calls.push_back({message, wparam, lparam, returned});
}

int ScriptedDialogs::message_box(HWND owner, const char* text, const char* caption, UINT type) {
    // Without a display the call fails before anything is recorded.
    if (!display_)
        return 0;
    boxes_.push_back({owner ? owner->tmpl->resource_id : 0, text, caption, type});
    return answer_;
}
