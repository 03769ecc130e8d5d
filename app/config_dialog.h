// The Configuration dialog (full screen or windowed) and the About box: their templates,
// kept as data, and their procedures. Owns the full-screen choice and the instance handle.
#pragma once

#include "platform/dialogs.h"

constexpr int IDD_CONFIGURATION = 101;
constexpr int IDD_ABOUT = 102;

constexpr int IDC_RUN = 1;
constexpr int IDC_QUIT = 2;
constexpr int IDC_ABOUT = 3;
constexpr int IDC_OUTPUT_DRIVER = 1000;
constexpr int IDC_SOUND_DEVICE = 1001;
constexpr int IDC_MIXING_DRIVER = 1002;
constexpr int IDC_FREQUENCY = 1003;
constexpr int IDC_FULLSCREEN = 1004;
constexpr int IDC_HARDWARE_3D = 1011;

extern const DialogTemplate config_dialog_template; // resource 101
extern const DialogTemplate about_dialog_template;  // resource 102

// Makes both templates known to DialogBoxParamA.
void config_register_templates();

INT_PTR config_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The choice of the Run button; true until the dialog says otherwise.
bool config_fullscreen();
void config_set_fullscreen(bool fullscreen);
// The instance handle the About box is created with.
void config_set_instance(HINSTANCE instance);
HINSTANCE config_instance();
