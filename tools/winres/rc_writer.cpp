// Resource scripts and icon files from the templates and the icon's pixels.
#include "tools/winres/rc_writer.h"

#include <cstdio>

namespace {

// Window styles, as <windows.h> numbers them; this file is built for the build machine too,
// which has no <windows.h>.
constexpr uint32_t WS_CHILD_BIT = 0x40000000;
constexpr uint32_t WS_VISIBLE_BIT = 0x10000000;
constexpr uint32_t WS_DISABLED_BIT = 0x08000000;
constexpr uint32_t WS_VSCROLL_BIT = 0x00200000;
constexpr uint32_t WS_TABSTOP_BIT = 0x00010000;
constexpr uint32_t BS_PUSHBUTTON_BITS = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON_BITS = 0x1;
constexpr uint32_t BS_AUTOCHECKBOX_BITS = 0x3;
constexpr uint32_t BS_AUTO3STATE_BITS = 0x6;
constexpr uint32_t BS_GROUPBOX_BITS = 0x7;
constexpr uint32_t CBS_DROPDOWNLIST_BITS = 0x3;
constexpr uint32_t SS_LEFT_BITS = 0x0;
constexpr uint32_t SS_CENTER_BITS = 0x1;

// The class and the kind's own style bits.
ResourceControl kind_class(ControlKind kind) {
    switch (kind) {
    case ControlKind::DefaultPushButton:
        return {"Button", BS_DEFPUSHBUTTON_BITS | WS_TABSTOP_BIT};
    case ControlKind::PushButton:
        return {"Button", BS_PUSHBUTTON_BITS | WS_TABSTOP_BIT};
    case ControlKind::AutoCheckBox:
        return {"Button", BS_AUTOCHECKBOX_BITS | WS_TABSTOP_BIT};
    case ControlKind::AutoThreeStateCheckBox:
        return {"Button", BS_AUTO3STATE_BITS | WS_TABSTOP_BIT};
    case ControlKind::DropDownList:
        return {"ComboBox", CBS_DROPDOWNLIST_BITS | WS_VSCROLL_BIT | WS_TABSTOP_BIT};
    case ControlKind::GroupBox:
        return {"Button", BS_GROUPBOX_BITS};
    case ControlKind::StaticLeft:
        return {"Static", SS_LEFT_BITS};
    case ControlKind::StaticCenter:
        return {"Static", SS_CENTER_BITS};
    }
    return {"Static", SS_LEFT_BITS};
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

} // namespace

ResourceControl rc_control(const DialogControl& control) {
    ResourceControl made = kind_class(control.kind);
    made.style |= WS_CHILD_BIT | WS_VISIBLE_BIT;
    if (!control.enabled)
        made.style |= WS_DISABLED_BIT;
    return made;
}

std::string rc_quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            out += "\"\"";
        else if (*p == '\\')
            out += "\\\\";
        else
            out += *p;
    }
    return out + "\"";
}

std::string rc_dialog(const DialogTemplate& dialog) {
    const std::string id = std::to_string(dialog.resource_id);
    std::string out = id + " DIALOGEX 0, 0, " + std::to_string(dialog.cx) + ", " +
                      std::to_string(dialog.cy) + ", " + id + "\n";
    out += "STYLE " + hex(dialog.style) + "\n";
    out += "CAPTION " + rc_quoted(dialog.caption) + "\n";
    out += "FONT " + std::to_string(dialog.font_points) + ", " + rc_quoted(dialog.font) + "\n";
    out += "BEGIN\n";
    for (const DialogControl& control : dialog.controls) {
        const ResourceControl made = rc_control(control);
        out += "    CONTROL " + rc_quoted(control.text) + ", " + std::to_string(control.id) + ", " +
               rc_quoted(made.window_class) + ", " + hex(made.style) + ", " +
               std::to_string(control.x) + ", " + std::to_string(control.y) + ", " +
               std::to_string(control.cx) + ", " + std::to_string(control.cy) + "\n";
    }
    return out + "END\n";
}

std::string rc_script(const std::vector<const DialogTemplate*>& templates, int icon_id,
                      const std::string& icon_file) {
    std::string out = "// Written by winres from the dialog templates and the icon.\n\n";
    out += std::to_string(icon_id) + " ICON " + rc_quoted(icon_file.c_str()) + "\n";
    for (const DialogTemplate* dialog : templates)
        out += "\n" + rc_dialog(*dialog);
    return out;
}

std::vector<uint8_t> ico_file(const uint32_t* pixels, int size) {
    const uint32_t mask_row = static_cast<uint32_t>((size + 31) / 32 * 4);
    const uint32_t image_bytes = static_cast<uint32_t>(size * size * 4) + mask_row * size;
    std::vector<uint8_t> out;
    // The directory: reserved, type 1 (icon), one image.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    // Its entry: width and height (0 stands for 256), no palette, 1 plane, 32 bits, the
    // image's size and where it starts.
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, 40 + image_bytes);
    put32(out, 6 + 16);
    // The image: a bitmap header whose height counts the colour rows and the mask's.
    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // no compression
    put32(out, image_bytes);
    for (int i = 0; i < 4; ++i)
        put32(out, 0); // resolution and palette: unused
    // Colour rows bottom to top, each pixel blue, green, red, alpha.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            put32(out, pixels[y * size + x]);
    // The mask, bottom to top, one bit a pixel, set where the pixel is transparent.
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(mask_row, 0);
        for (int x = 0; x < size; ++x)
            if ((pixels[y * size + x] >> 24) == 0)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
