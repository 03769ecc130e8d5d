// The Configuration dialog and the About box, driven by the scripted dialog backend.
#include "app/config_dialog.h"

#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fullscreen choice outlives a dialog and a test, so it is set to true on both sides of each
// test. The templates are registered before a test opens a dialog by its id.
class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_set_fullscreen(true);
        config_register_templates();
    }
    void TearDown() override { config_set_fullscreen(true); }

    // Blocks until the scripted dialog is over, so the script has to be queued with on_dialog
    // first. The result tells how it ended: 1 for Run, 0 for Quit.
    INT_PTR run_configuration() {
        return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                               config_dialog_proc, 0);
    }

    // Holds the scripts and the record of each dialog run. Tests that loop declare a local one per
    // round instead, and the dialogs opened during that round are recorded there.
    ScriptedDialogs dialogs;
};

// An absent control gives an empty list, so the comparison with the expected entries fails instead
// of reading through null.
std::vector<std::string> items(const DialogRun& run, int id) {
    const DialogControlState* state = run.control(id);
    return state ? state->items : std::vector<std::string>{};
}

TEST_F(ConfigDialogTest, OpensWithFullscreenCheckedAndTheComboBoxesFilled) {
    // Quit is the only action, so the recorded control states are the ones the initialisation
    // left.
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_QUIT)});
    EXPECT_EQ(run_configuration(), 0);
    ASSERT_EQ(dialogs.runs().size(), 1u);
    const DialogRun& run = dialogs.runs()[0];
    EXPECT_EQ(run.control(IDC_FULLSCREEN)->check, static_cast<int>(BST_CHECKED));
    EXPECT_EQ(items(run, IDC_OUTPUT_DRIVER),
              (std::vector<std::string>{"Direct Sound", "Windows Multimedia WaveOut", "No sound"}));
    EXPECT_EQ(items(run, IDC_SOUND_DEVICE), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(
        items(run, IDC_MIXING_DRIVER),
        (std::vector<std::string>{"Autodetect", "Standard Blend Mode Mixer",
                                  "Pentium Optimized MMX Mixer", "PPro/P2 Optimized MMX Mixer"}));
    EXPECT_EQ(items(run, IDC_FREQUENCY),
              (std::vector<std::string>{"44100 Hz", "22050 Hz", "11025 Hz", "8000 Hz"}));
    // Each combo box shows its first entry but is disabled: the sound choices can be seen, not
    // changed by the user.
    for (int id : {IDC_OUTPUT_DRIVER, IDC_SOUND_DEVICE, IDC_MIXING_DRIVER, IDC_FREQUENCY}) {
        EXPECT_EQ(run.control(id)->selection, 0) << id;
        EXPECT_FALSE(run.control(id)->enabled) << id;
    }
    EXPECT_FALSE(run.control(IDC_HARDWARE_3D)->enabled);
    // The initialisation leaves the focus to the dialog manager.
    ASSERT_FALSE(run.calls.empty());
    EXPECT_EQ(run.calls[0].message, WM_INITDIALOG);
    EXPECT_EQ(run.calls[0].returned, FALSE);
}

TEST_F(ConfigDialogTest, CheckBoxFollowsTheCurrentChoice) {
    // Has to precede the run, because the check box takes its state from the stored choice when
    // the dialog opens.
    config_set_fullscreen(false);
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_QUIT)});
    run_configuration();
    EXPECT_EQ(dialogs.runs()[0].control(IDC_FULLSCREEN)->check, static_cast<int>(BST_UNCHECKED));
}

// The stored choice becomes whatever the box holds when Run or Enter ends the dialog. Each click
// flips it: opened checked, one click stores false and two clicks store true again.
TEST_F(ConfigDialogTest, RunReadsTheCheckBox) {
    const struct {
        const char* how;
        bool before; // the choice the dialog opens with
        std::vector<DialogAction> script;
        bool fullscreen;
    } cases[] = {
        {"Run", true, {Click(IDC_RUN)}, true},
        {"Enter", true, {Enter()}, true},
        {"unchecked, Run", true, {Click(IDC_FULLSCREEN), Click(IDC_RUN)}, false},
        {"unchecked and checked again, Enter",
         true,
         {Click(IDC_FULLSCREEN), Click(IDC_FULLSCREEN), Enter()},
         true},
        {"a sound option changed, Run", true, {Select(IDC_FREQUENCY, 2), Click(IDC_RUN)}, true},
        {"opened unchecked, Run", false, {Click(IDC_RUN)}, false},
        {"opened unchecked, checked, Run", false, {Click(IDC_FULLSCREEN), Click(IDC_RUN)}, true},
    };
    for (const auto& c : cases) {
        config_set_fullscreen(c.before);
        // A new backend for each row starts with no runs, so runs()[0] is this row's dialog.
        ScriptedDialogs fresh;
        fresh.on_dialog(IDD_CONFIGURATION, c.script);
        EXPECT_EQ(run_configuration(), 1) << c.how;
        EXPECT_EQ(config_fullscreen(), c.fullscreen) << c.how;
        ASSERT_EQ(fresh.runs().size(), 1u);
        EXPECT_EQ(fresh.runs()[0].calls.back().returned, TRUE) << c.how;
    }
}

// The box is clicked before leaving, so it disagrees with the stored choice: opened with true it
// is unchecked, yet true must remain. This would catch a dialog procedure that stored the choice
// on each click.
TEST_F(ConfigDialogTest, QuitEscapeAndCloseEndWithZeroAndKeepTheChoice) {
    for (bool before : {true, false}) {
        for (auto quit : {Click(IDC_QUIT), Escape(), Close()}) {
            config_set_fullscreen(before);
            ScriptedDialogs fresh;
            fresh.on_dialog(IDD_CONFIGURATION, {Click(IDC_FULLSCREEN), quit});
            EXPECT_EQ(run_configuration(), 0);
            EXPECT_EQ(config_fullscreen(), before);
            // Escape and Close arrive as IDCANCEL, so all three ways out give the same command
            // list only while IDC_QUIT has that same value.
            EXPECT_EQ(fresh.runs()[0].commands(), (std::vector<WPARAM>{IDC_FULLSCREEN, IDC_QUIT}));
            EXPECT_EQ(fresh.runs()[0].calls.back().returned, TRUE);
        }
    }
}

TEST_F(ConfigDialogTest, AboutOpensOverTheConfigurationDialogWhichKeepsWaiting) {
    config_set_instance(reinterpret_cast<HINSTANCE>(0x1234));
    // Both scripts are queued up front, since the About box opens from within the configuration
    // dialog's own run, before run_configuration returns.
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_ABOUT), Click(IDC_RUN)});
    dialogs.on_dialog(IDD_ABOUT, {Click(IDOK)});
    EXPECT_EQ(run_configuration(), 1);
    // Runs are listed in the order the dialogs opened, so the configuration dialog comes first
    // although the About box ends before it.
    ASSERT_EQ(dialogs.runs().size(), 2u);
    const DialogRun& configuration = dialogs.runs()[0];
    const DialogRun& about = dialogs.runs()[1];
    EXPECT_EQ(about.template_id, IDD_ABOUT);
    EXPECT_EQ(about.owner_template_id, IDD_CONFIGURATION);
    EXPECT_TRUE(about.ended);
    EXPECT_EQ(about.result, 0);
    EXPECT_EQ(configuration.commands(), (std::vector<WPARAM>{IDC_ABOUT, IDC_RUN}));
    // Call 0 is WM_INITDIALOG, which makes call 1 the About command.
    EXPECT_EQ(configuration.calls[1].returned, FALSE); // About does not claim the command
    EXPECT_EQ(config_instance(), reinterpret_cast<HINSTANCE>(0x1234));
    // TearDown restores only the fullscreen choice, so the instance handle is cleared here.
    config_set_instance(nullptr);
}

TEST_F(ConfigDialogTest, EnterClosesTheAboutBox) {
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_ABOUT), Click(IDC_QUIT)});
    dialogs.on_dialog(IDD_ABOUT, {Enter()});
    EXPECT_EQ(run_configuration(), 0);
    EXPECT_TRUE(dialogs.runs()[1].ended);
    EXPECT_EQ(dialogs.runs()[1].calls.back().returned, TRUE);
}

// The About box ends on IDOK alone; IDCANCEL, sent by both Escape and Close, is answered with
// FALSE and changes nothing.
TEST_F(ConfigDialogTest, EscapeAndCloseLeaveTheAboutBoxOpen) {
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_ABOUT), Click(IDC_QUIT)});
    dialogs.on_dialog(IDD_ABOUT, {Escape(), Close(), Enter()});
    EXPECT_EQ(run_configuration(), 0);
    const DialogRun& about = dialogs.runs()[1];
    EXPECT_EQ(about.commands(), (std::vector<WPARAM>{IDCANCEL, IDCANCEL, IDOK}));
    EXPECT_TRUE(about.ended);
    // No action left over means the box was still open to receive the final Enter.
    EXPECT_EQ(about.actions_left, 0);
    // Stops before the last call, the IDOK that ended the box and is the one claimed.
    for (size_t i = 0; i + 1 < about.calls.size(); ++i)
        EXPECT_EQ(about.calls[i].returned, FALSE) << i;

    // With Escape alone the box is still open when the script runs out.
    ScriptedDialogs fresh;
    fresh.on_dialog(IDD_CONFIGURATION, {Click(IDC_ABOUT), Click(IDC_QUIT)});
    fresh.on_dialog(IDD_ABOUT, {Escape()});
    run_configuration();
    // Tells a box closed by its own procedure from one merely abandoned when its script ran out.
    EXPECT_FALSE(fresh.runs()[1].ended);
}

TEST_F(ConfigDialogTest, TemplatesHoldTheirCaptionsAndControlsInTabOrder) {
    EXPECT_STREQ(config_dialog_template.caption, "Configuration");
    EXPECT_EQ(config_dialog_template.cx, 198);
    EXPECT_EQ(config_dialog_template.cy, 162);
    EXPECT_EQ(config_dialog_template.style, 0x80ca00c0u);
    std::vector<int> ids;
    for (const DialogControl& control : config_dialog_template.controls)
        ids.push_back(control.id);
    // The order matters as well as the ids, because it is the order in which Tab moves through the
    // controls.
    EXPECT_EQ(ids, (std::vector<int>{1, 1004, 1000, 1001, 1002, 1003, 2, 3, -1, -1, -1, -1, -1, -1,
                                     1011}));
    // Enter presses the default button, so this control, whose id is 1, is what makes Enter act as
    // Run.
    EXPECT_EQ(config_dialog_template.controls[0].kind, ControlKind::DefaultPushButton);

    EXPECT_STREQ(about_dialog_template.caption, "About");
    EXPECT_EQ(about_dialog_template.cx, 136);
    EXPECT_EQ(about_dialog_template.cy, 55);
    EXPECT_EQ(about_dialog_template.style, 0x80c800c0u);
    // Stops the test on a wrong count, before the three controls are indexed.
    ASSERT_EQ(about_dialog_template.controls.size(), 3u);
    EXPECT_STREQ(about_dialog_template.controls[0].text, "This report rocks!");
    EXPECT_STREQ(about_dialog_template.controls[1].text, "Tarnholm 2001 Zaridudoduv");
    EXPECT_STREQ(about_dialog_template.controls[2].text, "Find the secret music...");
}

} // namespace
