// The dialog templates and the icon as Windows resources: a resource script for windres and
// the icon file it names. The Windows build compiles them into the viewer, whose dialogs the
// system's dialog manager then runs; the same class and style table tells the Windows tests
// what the real controls must be.
#pragma once

#include "platform/dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

// The window class and style a control of a template is made with.
struct ResourceControl {
    const char* window_class; // "Button", "ComboBox" or "Static"
    uint32_t style;           // WS_CHILD | WS_VISIBLE, the kind's own bits, WS_DISABLED if off
};

// The class and style of one control of a template.
ResourceControl rc_control(const DialogControl& control);
// A text as a resource script quotes it: in double quotes, with '"' doubled and '\' escaped.
std::string rc_quoted(const char* text);
// One DIALOGEX statement: the template's resource id (also its help context id, by which a
// running dialog can be told apart), size, style, caption, font and controls in template order.
std::string rc_dialog(const DialogTemplate& dialog);
// The whole script: the icon group icon_id from icon_file, then every template. The file name
// is as windres will find it (beside the script).
std::string rc_script(const std::vector<const DialogTemplate*>& templates, int icon_id,
                      const std::string& icon_file);
// An icon file holding one size x size picture at 32 bits per pixel (pixels: rows top to
// bottom, each 0xAARRGGBB), with the mask set where alpha is 0.
std::vector<uint8_t> ico_file(const uint32_t* pixels, int size);
