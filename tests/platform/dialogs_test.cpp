// The dialog manager driven by the scripted backend: templates by id, the messages a
// procedure gets and in what order, control state, EndDialog, nested dialogs, message boxes.
#include "platform/dialogs.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum ControlKind;

// ID_OK and ID_CANCEL have the values of the Windows IDOK and IDCANCEL. Escape and close send
// IDCANCEL, so main_proc handles them through ID_CANCEL although neither template has a Cancel
// button.
constexpr int ID_OK = 1, ID_CANCEL = 2, ID_NESTED = 3, ID_CHECK = 10, ID_THREE = 11, ID_COMBO = 12,
              ID_OFF = 13, ID_OFF_CHECK = 14;

// The last field of each control says whether it is enabled: ID_OFF and ID_OFF_CHECK are there to
// be clicked in vain. The group box and the text share id -1, as controls that nothing addresses
// by id.
const DialogTemplate MAIN_TEMPLATE = {
    201,
    "Main",
    100,
    80,
    "MS Sans Serif",
    8,
    0,
    {
        {ID_OK, DefaultPushButton, "OK", 1, 1, 20, 10, true},
        {ID_CHECK, AutoCheckBox, "Check", 1, 12, 20, 10, true},
        {ID_THREE, AutoThreeStateCheckBox, "Three", 1, 24, 20, 10, true},
        {ID_COMBO, DropDownList, "", 1, 36, 40, 40, true},
        {ID_NESTED, PushButton, "Nested", 30, 1, 20, 10, true},
        {ID_OFF, PushButton, "Off", 30, 12, 20, 10, false},
        {ID_OFF_CHECK, AutoCheckBox, "Off", 30, 24, 20, 10, false},
        {-1, GroupBox, "Group", 0, 0, 100, 80, true},
        {-1, StaticLeft, "Text", 60, 1, 20, 8, true},
    },
};

// Has no default button on purpose, so Enter must fall back to IDOK. Its one button reuses
// ID_NESTED, so main_proc running this dialog can open a further level of the same template.
const DialogTemplate PLAIN_TEMPLATE = {
    202,
    "Plain",
    50,
    30,
    "MS Sans Serif",
    8,
    0,
    {{ID_NESTED, PushButton, "Go", 1, 1, 20, 10, true}},
};

// A procedure that ends the dialog on OK (with 7) and on Cancel (with 9), opens the plain
// dialog on Nested, and otherwise only answers.
INT_PTR main_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // WM_INITDIALOG takes this way out too, so an ended run's last recorded call is the command
    // that ended it.
    if (message != WM_COMMAND)
        return FALSE;
    // The whole wparam is compared, not just its low word. A button click has notification code 0
    // in the high word, so wparam equals the id; a combo box selection change has a nonzero code
    // there and matches none of these.
    if (wparam == ID_OK)
        return EndDialog(dialog, 7);
    if (wparam == ID_CANCEL)
        return EndDialog(dialog, 9);
    // The call returns only when the nested dialog is over, and its result is dropped, so even a
    // -1 from it leaves the outer dialog open. The 55 reaches the nested procedure as the lparam
    // of WM_INITDIALOG.
    if (wparam == ID_NESTED)
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(202), dialog, main_proc, 55);
    return FALSE;
}

// Never calls EndDialog, so a dialog run with it stays open until its script has no actions left.
INT_PTR ignore_all_proc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Hands the run's init parameter back as the dialog's result, which shows both that lparam arrives
// and that EndDialog works before any command.
INT_PTR end_at_init_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_INITDIALOG)
        EndDialog(dialog, static_cast<INT_PTR>(lparam));
    return TRUE;
}

// Opens the dialog without an owner, which the run records as owner_template_id 0.
INT_PTR run(int id, DLGPROC proc = main_proc, LPARAM param = 0) {
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), nullptr, proc, param);
}

// GoogleTest builds a new fixture for each test, so scripts, runs and message boxes do not carry
// over from one test to the next. SetUp registers both templates again each time.
class DialogLayer : public ::testing::Test {
protected:
    void SetUp() override { dialog_register_templates({&MAIN_TEMPLATE, &PLAIN_TEMPLATE}); }
    ScriptedDialogs dialogs;
};

TEST_F(DialogLayer, UnknownTemplatesAndNullProceduresGiveMinusOne) {
    EXPECT_EQ(run(999), -1);
    // A real string pointer instead of an integer resource id: templates are found by number only.
    EXPECT_EQ(DialogBoxParamA(nullptr, "named", nullptr, main_proc, 0), -1);
    EXPECT_EQ(run(201, nullptr), -1);
    // All three calls fail before a run is recorded.
    EXPECT_TRUE(dialogs.runs().empty());
}

TEST_F(DialogLayer, InitialisationComesFirstThenTheCommandsInOrder) {
    // The nested dialog's script plays in full during the second click: Enter there sends IDOK and
    // ends it with 7. Only then does the outer script go on to ID_OK, leaving the final click
    // unplayed.
    dialogs.on_dialog(201, {Click(ID_CHECK), Click(ID_NESTED), Click(ID_OK), Click(ID_CHECK)});
    dialogs.on_dialog(202, {Enter()});
    EXPECT_EQ(run(201, main_proc, 1234), 7);

    // Runs are listed in the order they were opened, so the outer dialog is at 0 although it
    // finishes last.
    ASSERT_EQ(dialogs.runs().size(), 2u);
    const DialogRun& main = dialogs.runs()[0];
    ASSERT_FALSE(main.calls.empty());
    EXPECT_EQ(main.calls[0].message, WM_INITDIALOG);
    EXPECT_EQ(main.calls[0].lparam, 1234);
    EXPECT_EQ(main.commands(), (std::vector<WPARAM>{ID_CHECK, ID_NESTED, ID_OK}));
    EXPECT_TRUE(main.ended);
    EXPECT_EQ(main.result, 7);
    EXPECT_EQ(main.actions_left, 1); // the last click came after EndDialog
    EXPECT_EQ(main.calls.back().returned, TRUE);
}

TEST_F(DialogLayer, EnterClicksTheDefaultButtonAndEscapeOrCloseSendCancel) {
    // Scripts for the same template queue up, and each run takes the next one.
    dialogs.on_dialog(201, {Enter()});
    dialogs.on_dialog(201, {Escape()});
    dialogs.on_dialog(201, {Close()});
    EXPECT_EQ(run(201), 7);
    EXPECT_EQ(run(201), 9);
    EXPECT_EQ(run(201), 9);
    EXPECT_EQ(dialogs.runs()[0].commands(), std::vector<WPARAM>{ID_OK});
    EXPECT_EQ(dialogs.runs()[1].commands(), std::vector<WPARAM>{IDCANCEL});
    EXPECT_EQ(dialogs.runs()[2].commands(), std::vector<WPARAM>{IDCANCEL});
}

// A dialog without a default button gets IDOK for Enter; one whose procedure ignores
// IDCANCEL stays open through Escape and close.
TEST_F(DialogLayer, EnterWithoutDefaultButtonAndCancelThatIsIgnored) {
    dialogs.on_dialog(202, {Enter(), Escape(), Close()});
    // Nothing ended the dialog, so the result is -1 once the script is used up.
    EXPECT_EQ(run(202, ignore_all_proc), -1);
    const DialogRun& r = dialogs.runs()[0];
    EXPECT_EQ(r.commands(), (std::vector<WPARAM>{IDOK, IDCANCEL, IDCANCEL}));
    EXPECT_FALSE(r.ended);
}

TEST_F(DialogLayer, ProcedureEndingAtInitialisationPlaysNoScript) {
    dialogs.on_dialog(201, {Click(ID_CHECK), Enter()});
    EXPECT_EQ(run(201, end_at_init_proc, 42), 42);
    const DialogRun& r = dialogs.runs()[0];
    // The single call is WM_INITDIALOG; both scripted actions remain.
    EXPECT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.actions_left, 2);
}

TEST_F(DialogLayer, CheckBoxesToggleBeforeTheProcedureHearsOfIt) {
    std::vector<LRESULT> seen;
    auto look = [&](HWND d) {
        seen.push_back(SendDlgItemMessageA(d, ID_CHECK, BM_GETCHECK, 0, 0));
        seen.push_back(SendDlgItemMessageA(d, ID_THREE, BM_GETCHECK, 0, 0));
    };
    // Each look adds a pair, ID_CHECK then ID_THREE. The two-state box goes 0, 1, 0, while the
    // three-state box goes 0, 1, 2 and back to 0 on its third click.
    dialogs.on_dialog(201, {Call(look), Click(ID_CHECK), Click(ID_THREE), Call(look),
                            Click(ID_CHECK), Click(ID_THREE), Call(look), Click(ID_THREE),
                            Call(look), Click(ID_OFF_CHECK), Click(ID_OFF), Enter()});
    run(201);
    EXPECT_EQ(seen, (std::vector<LRESULT>{0, 0, 1, 1, 0, 2, 0, 0}));
    const DialogRun& r = dialogs.runs()[0];
    // Clicks on disabled controls send nothing and change nothing.
    EXPECT_EQ(r.commands(),
              (std::vector<WPARAM>{ID_CHECK, ID_THREE, ID_CHECK, ID_THREE, ID_THREE, ID_OK}));
    EXPECT_EQ(r.control(ID_OFF_CHECK)->check, BST_UNCHECKED);
}

TEST_F(DialogLayer, CheckBoxMessages) {
    dialogs.on_dialog(
        201, {Call([](HWND d) {
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_CHECK, BM_SETCHECK, BST_CHECKED, 0), 0);
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
                  // 2 is the indeterminate state, which only the three-state box accepts.
                  SendDlgItemMessageA(d, ID_THREE, BM_SETCHECK, 2, 0);
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_THREE, BM_GETCHECK, 0, 0), 2);
                  // A check box of two states has no third.
                  SendDlgItemMessageA(d, ID_CHECK, BM_SETCHECK, 2, 0);
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
                  // Check-box messages to a button or a combo box do nothing.
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_OK, BM_SETCHECK, 1, 0), 0);
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_OK, BM_GETCHECK, 0, 0), 0);
                  EXPECT_EQ(SendDlgItemMessageA(d, ID_COMBO, BM_GETCHECK, 0, 0), 0);
              }),
              Enter()});
    run(201);
    EXPECT_EQ(dialogs.runs()[0].control(ID_CHECK)->check, BST_CHECKED);
    EXPECT_EQ(dialogs.runs()[0].control(ID_THREE)->check, 2);
}

TEST_F(DialogLayer, ComboBoxMessagesAnswerAsWindowsDoes) {
    auto fill = [](HWND d) {
        auto send = [d](UINT m, WPARAM w, LPARAM l) {
            return SendDlgItemMessageA(d, ID_COMBO, m, w, l);
        };
        EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
        EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second")), 1);
        // A null string is refused and adds nothing, so the count below is still 2.
        EXPECT_EQ(send(CB_ADDSTRING, 0, 0), CB_ERR);
        EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(send(CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 1);
        // With two items, index 2 is one past the end. The failed call also clears the selection,
        // which is why the next query gives CB_ERR instead of 1.
        EXPECT_EQ(send(CB_SETCURSEL, 2, 0), CB_ERR);
        EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
        // Index -1 is the normal way to clear the selection, yet it answers CB_ERR too.
        EXPECT_EQ(send(CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
        EXPECT_EQ(send(CB_RESETCONTENT, 0, 0), 0);
        EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
        send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
        send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("PPro/P2 & more"));
        // Starts at item 0, so that the scripted pick of item 1 is a real change.
        send(CB_SETCURSEL, 0, 0);
    };
    dialogs.on_dialog(201, {Call(fill), Select(ID_COMBO, 1), Select(ID_COMBO, 5), Enter()});
    run(201);
    const DialogRun& r = dialogs.runs()[0];
    EXPECT_EQ(r.control(ID_COMBO)->items, (std::vector<std::string>{"alpha", "PPro/P2 & more"}));
    EXPECT_EQ(r.control(ID_COMBO)->selection, 1);
    // The user's pick arrives as a selection change; one past the end is not a pick.
    EXPECT_EQ(r.commands(), (std::vector<WPARAM>{CBN_SELCHANGE << 16 | ID_COMBO, ID_OK}));
}

TEST_F(DialogLayer, MessagesToUnknownControlsOrDialogsAreIgnored) {
    HWND finished = nullptr;
    dialogs.on_dialog(201, {Call([&](HWND d) {
                                // Keeps the handle past the end of its run, so that the calls
                                // after run() address a dialog that is already over.
                                finished = d;
                                EXPECT_EQ(SendDlgItemMessageA(d, 4242, CB_GETCOUNT, 0, 0), 0);
                                EXPECT_EQ(SendDlgItemMessageA(d, -1, BM_GETCHECK, 0, 0), 0);
                                EXPECT_EQ(SendDlgItemMessageA(d, ID_COMBO, 0x9999, 0, 0), 0);
                            }),
                            Enter()});
    run(201);
    EXPECT_EQ(EndDialog(finished, 3), FALSE);
    EXPECT_EQ(SendDlgItemMessageA(finished, ID_CHECK, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(EndDialog(nullptr, 3), FALSE);
}

TEST_F(DialogLayer, NestedDialogIsOwnedAndPlaysItsOwnScript) {
    // Scripts for 202 are taken in the order the dialogs open, whatever their depth. The first
    // click uses the Escape script; the second opens a run that clicks ID_NESTED, and the third
    // level takes the last script. It ends on Escape with Enter left over, the middle run then
    // ends without a result, and the outer Escape gives 9.
    dialogs.on_dialog(201, {Click(ID_NESTED), Click(ID_NESTED), Escape()});
    dialogs.on_dialog(202, {Escape()});          // first nested run: cancelled
    dialogs.on_dialog(202, {Click(ID_NESTED)});  // second: opens a third level, then its
    dialogs.on_dialog(202, {Escape(), Enter()}); // script runs out without an end
    EXPECT_EQ(run(201), 9);

    const auto& runs = dialogs.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].template_id, 201);
    EXPECT_EQ(runs[0].owner_template_id, 0);
    EXPECT_EQ(runs[1].owner_template_id, 201);
    EXPECT_EQ(runs[1].calls[0].lparam, 55);
    EXPECT_EQ(runs[1].result, 9);
    EXPECT_EQ(runs[2].owner_template_id, 201);
    EXPECT_FALSE(runs[2].ended);
    EXPECT_EQ(runs[3].owner_template_id, 202);
    EXPECT_EQ(runs[3].result, 9);
    EXPECT_EQ(runs[3].actions_left, 1);
    EXPECT_EQ(runs[0].commands(), (std::vector<WPARAM>{ID_NESTED, ID_NESTED, IDCANCEL}));
}

TEST_F(DialogLayer, RunWithoutScriptEndsAtOnceWithMinusOne) {
    EXPECT_EQ(run(201), -1);
    EXPECT_FALSE(dialogs.runs()[0].ended);
    // Even without a script the procedure still gets WM_INITDIALOG.
    EXPECT_EQ(dialogs.runs()[0].calls.size(), 1u);
}

TEST_F(DialogLayer, WithoutDisplayNothingRuns) {
    dialogs.without_display();
    dialogs.on_dialog(201, {Enter()});
    // The missing display wins over the queued script: no run is recorded and the procedure is
    // never called.
    EXPECT_EQ(run(201), -1);
    EXPECT_TRUE(dialogs.runs().empty());
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_ICONERROR), 0);
    EXPECT_TRUE(dialogs.message_boxes().empty());
}

TEST_F(DialogLayer, MessageBoxesAreRecorded) {
    EXPECT_EQ(MessageBoxA(nullptr, "Something failed", "Error", MB_OK | MB_ICONERROR), IDOK);
    dialogs.on_dialog(201,
                      {Call([](HWND d) { MessageBoxA(d, "inside", "Note", MB_OK); }), Enter()});
    run(201);
    ASSERT_EQ(dialogs.message_boxes().size(), 2u);
    const MessageBoxRecord& first = dialogs.message_boxes()[0];
    EXPECT_EQ(first.text, "Something failed");
    EXPECT_EQ(first.caption, "Error");
    // MB_OK is 0, so the recorded type is just the icon flag.
    EXPECT_EQ(first.type, MB_ICONERROR);
    EXPECT_EQ(first.owner_template_id, 0);
    EXPECT_EQ(dialogs.message_boxes()[1].owner_template_id, 201);
}

TEST_F(DialogLayer, TemplatesRegisteredAgainReplaceTheOldOnes) {
    DialogTemplate changed = PLAIN_TEMPLATE;
    changed.caption = "Changed";
    dialog_register_templates({&changed});
    const char* caption = nullptr;
    // The caption is a pointer to a string literal, so it can still be read after the dialog has
    // ended.
    dialogs.on_dialog(202, {Call([&](HWND d) { caption = d->tmpl->caption; })});
    run(202);
    EXPECT_STREQ(caption, "Changed");
    // Puts the original back while changed, a local of this test, still exists.
    dialog_register_templates({&PLAIN_TEMPLATE});
}

} // namespace
