// The Configuration dialog and the About box. Only the "Fullscreen" box is read; the sound
// options are shown disabled and have no effect.
#include "app/config_dialog.h"

#include <initializer_list>

static bool fullscreen = true;              // written only by Run
static HINSTANCE instance_handle = nullptr; // the About box is created with it

using enum ControlKind;

const DialogTemplate config_dialog_template = {
    IDD_CONFIGURATION,
    "Configuration",
    198,
    162,
    "MS Sans Serif",
    8,
    0x80ca00c0,
    {
        {IDC_RUN, DefaultPushButton, "Run", 141, 141, 50, 14, true},
        {IDC_FULLSCREEN, AutoCheckBox, "Fullscreen", 13, 17, 48, 10, true},
        {IDC_OUTPUT_DRIVER, DropDownList, "", 63, 49, 122, 63, false},
        {IDC_SOUND_DEVICE, DropDownList, "", 63, 71, 122, 72, false},
        {IDC_MIXING_DRIVER, DropDownList, "", 63, 92, 122, 67, false},
        {IDC_FREQUENCY, DropDownList, "", 63, 113, 122, 52, false},
        {IDC_QUIT, PushButton, "Quit", 7, 141, 50, 14, true},
        {IDC_ABOUT, PushButton, "About", 74, 141, 50, 14, true},
        {-1, GroupBox, "Video options", 7, 7, 184, 28, true},
        {-1, GroupBox, "Sound options", 7, 39, 184, 95, false},
        {-1, StaticLeft, "Output driver", 13, 52, 42, 8, false},
        {-1, StaticLeft, "Sound device", 13, 74, 45, 8, false},
        {-1, StaticLeft, "Mixing driver", 13, 95, 40, 8, false},
        {-1, StaticLeft, "Frequency", 13, 116, 34, 8, false},
        {IDC_HARDWARE_3D, AutoThreeStateCheckBox, "Hardware 3D", 127, 17, 58, 10, false},
    },
};

const DialogTemplate about_dialog_template = {
    IDD_ABOUT,
    "About",
    136,
    55,
    "MS Sans Serif",
    8,
    0x80c800c0,
    {
        {IDOK, DefaultPushButton, "This report rocks!", 33, 36, 65, 14, true},
        {-1, StaticCenter, "Tarnholm 2001 Zaridudoduv", 7, 7, 122, 9, true},
        {-1, StaticCenter, "Find the secret music...", 7, 22, 122, 13, true},
    },
};

struct ComboContents {
    int id;
    std::initializer_list<const char*> entries;
};

static const ComboContents combo_contents[] = {
    {IDC_OUTPUT_DRIVER, {"Direct Sound", "Windows Multimedia WaveOut", "No sound"}},
    {IDC_SOUND_DEVICE, {"Default"}},
    {IDC_MIXING_DRIVER,
     {"Autodetect", "Standard Blend Mode Mixer", "Pentium Optimized MMX Mixer",
      "PPro/P2 Optimized MMX Mixer"}},
    {IDC_FREQUENCY, {"44100 Hz", "22050 Hz", "11025 Hz", "8000 Hz"}},
};

void config_register_templates() {
    dialog_register_templates({&config_dialog_template, &about_dialog_template});
}

// Check box from fullscreen; each combo box emptied, filled in order, first entry selected.
static void config_dialog_init(HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_FULLSCREEN, BM_SETCHECK,
                        fullscreen ? BST_CHECKED : BST_UNCHECKED, 0);
    for (const ComboContents& combo : combo_contents) {
        SendDlgItemMessageA(dialog, combo.id, CB_RESETCONTENT, 0, 0);
        for (const char* entry : combo.entries)
            SendDlgItemMessageA(dialog, combo.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendDlgItemMessageA(dialog, combo.id, CB_SETCURSEL, 0, 0);
    }
}

// A command is its whole parameter: the control id with notification code 0.
INT_PTR config_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        config_dialog_init(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (wparam) {
    case IDC_RUN:
        fullscreen = SendDlgItemMessageA(dialog, IDC_FULLSCREEN, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EndDialog(dialog, 1);
        return TRUE;
    case IDC_QUIT:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_ABOUT:
        DialogBoxParamA(instance_handle, MAKEINTRESOURCEA(IDD_ABOUT), dialog, about_dialog_proc, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

// Only the button (or Enter) closes the box; Escape and the close command arrive as
// command 2, which is left alone, so the box stays open.
INT_PTR about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && wparam == IDOK) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

bool config_fullscreen() {
    return fullscreen;
}

void config_set_fullscreen(bool value) {
    fullscreen = value;
}

void config_set_instance(HINSTANCE instance) {
    instance_handle = instance;
}

HINSTANCE config_instance() {
    return instance_handle;
}
