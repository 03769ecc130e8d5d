// A dialog backend for tests: runs dialog procedures without a display. Each run of a
// template plays the next script given for it (clicks, Enter, Escape, ...) after
// WM_INITDIALOG, and everything is recorded: the runs with their owners, results, the
// messages the procedure got and its answers, the controls' final state, and every message
// box. Nested dialogs (a dialog opened from a procedure) play their own scripts.
// On Windows the dialogs are the system's, made from the program's resources: the scripts are
// played into the real dialogs, and the calls of DialogBoxParamA, EndDialog and MessageBoxA
// are recorded on their way to the system (windows/scripted_dialogs.cpp).
//
//   ScriptedDialogs s;                       // installed until it goes away
//   s.on_dialog(101, {Click(3), Click(1)});  // About, then Run
//   s.on_dialog(102, {Escape(), Enter()});   // Escape leaves the About box open; Enter ends it
#pragma once

#include "platform/dialogs.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(_WIN32)
// A control of a dialog as it was when the dialog closed.
struct DialogControlState {
    int id = 0;
    int check = BST_UNCHECKED;      // check boxes
    std::vector<std::string> items; // combo boxes: the entries, in order
    int selection = -1;             // combo boxes: the selected entry, -1 for none
    bool enabled = true;
};
#endif

// One step of a script.
struct DialogAction {
    enum class Kind { Click, Select, Enter, Escape, Close, Call };
    Kind kind = Kind::Call;
    int control_id = 0;
    int index = 0;                  // Select: the entry picked
    std::function<void(HWND)> call; // Call: runs with the dialog's handle
};

DialogAction Click(int control_id);              // a click on a button or check box
DialogAction Select(int control_id, int index);  // the user picks a combo-box entry
DialogAction Enter();                            // the Enter key: the default button
DialogAction Escape();                           // the Escape key: command 2
DialogAction Close();                            // the window's close button: command 2
DialogAction Call(std::function<void(HWND)> fn); // looks at (or acts on) the running dialog

// One message to a procedure and what it returned.
struct ProcedureCall {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    INT_PTR returned;
};

struct DialogRun {
    int template_id = 0;
    int owner_template_id = 0; // the owning dialog's template, 0 without owner
    INT_PTR result = 0;        // what DialogBoxParamA returned
    bool ended = false;        // the procedure called EndDialog; false: the script ran out
    int actions_left = 0;      // script steps not played because the dialog had ended
    std::vector<ProcedureCall> calls;
    std::vector<DialogControlState> controls; // as they were when the dialog closed

    // The control with this id at the end; null when there is none.
    const DialogControlState* control(int id) const;
    // The WM_COMMAND parameters sent to the procedure, in order.
    std::vector<WPARAM> commands() const;
};

struct MessageBoxRecord {
    int owner_template_id; // the owning dialog's template, 0 without owner
    std::string text;
    std::string caption;
    UINT type;
};

#if defined(_WIN32)
struct ScriptedRun;
class ScriptedDialogs {
#else
class ScriptedDialogs : public DialogBackend {
#endif
public:
    ScriptedDialogs();  // becomes the dialog backend
    ~ScriptedDialogs(); // gives the system's backend back
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues a script for the next run of this template that has none yet. A run with no
    // script left, or whose script ends before the procedure calls EndDialog, is closed with
    // result -1 (and ended false).
    void on_dialog(int template_id, std::vector<DialogAction> script);
    // Every dialog fails as without a display: DialogBoxParamA returns -1, no procedure runs;
    // message boxes return 0.
    void without_display() {
        display_ = false;
    }
    // The button every message box reports (IDOK unless set).
    void message_box_answer(int answer) {
        answer_ = answer;
    }

    const std::vector<DialogRun>& runs() const {
        return runs_;
    }
    const std::vector<MessageBoxRecord>& message_boxes() const {
        return boxes_;
    }

#if defined(_WIN32)
    // The recording side of the system's calls (windows/scripted_dialogs.cpp).
    INT_PTR dialog_box(const char* template_name, HWND owner, DLGPROC procedure, LPARAM param);
    int message_box(HWND owner, const char* text, const char* caption, UINT type);

private:
    friend INT_PTR CALLBACK scripted_procedure(HWND, UINT, WPARAM, LPARAM);
    std::vector<DialogAction> next_script(int template_id);
    void play_next(ScriptedRun& run);
    int template_of(HWND dialog) const;
    std::vector<ScriptedRun*> running_; // innermost last
#else
    bool run_dialog(DialogWindow& dialog) override;
    void control_changed(DialogWindow&, const DialogControlState&) override {}
    void procedure_called(DialogWindow& dialog, UINT message, WPARAM wparam, LPARAM lparam,
                          INT_PTR returned) override;
    int message_box(HWND owner, const char* text, const char* caption, UINT type) override;

private:
    void play(DialogWindow& dialog, const DialogAction& action);
#endif

    std::map<int, std::vector<std::vector<DialogAction>>> scripts_; // per template, in order
    std::vector<DialogRun> runs_;
    std::vector<MessageBoxRecord> boxes_;
    bool display_ = true;
    int answer_ = IDOK;
};
