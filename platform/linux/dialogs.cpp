// The dialog backend over FLTK: builds each dialog's window from its template, in dialog
// units converted with the base units of an 8-point sans-serif font, and runs it modally.
#include "platform/dialogs.h"
#include "platform/app_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr Fl_Font FONT = FL_HELVETICA;
constexpr Fl_Fontsize FONT_SIZE = 10;  // the metrics of 8-point MS Sans Serif at 96 dpi
constexpr int COMBO_HEIGHT_UNITS = 13; // a closed drop-down list, whatever its list height
constexpr int MESSAGE_TEXT_WIDTH = 360;

// Dialog units to pixels: 4 horizontal units are 6 pixels, 8 vertical units 13 pixels.
int pixels_x(int units) {
    return (units * 6 + 2) / 4;
}
int pixels_y(int units) {
    return (units * 13 + 4) / 8;
}

// The icon as FLTK wants it: bytes red, green, blue, alpha.
const Fl_RGB_Image& fltk_icon() {
    static uchar bytes[APP_ICON_SIZE * APP_ICON_SIZE * 4];
    static Fl_RGB_Image image(bytes, APP_ICON_SIZE, APP_ICON_SIZE, 4);
    static bool converted = false;
    if (!converted) {
        const uint32_t* pixels = app_icon_pixels();
        for (int i = 0; i < APP_ICON_SIZE * APP_ICON_SIZE; ++i) {
            bytes[i * 4 + 0] = static_cast<uchar>(pixels[i] >> 16);
            bytes[i * 4 + 1] = static_cast<uchar>(pixels[i] >> 8);
            bytes[i * 4 + 2] = static_cast<uchar>(pixels[i]);
            bytes[i * 4 + 3] = static_cast<uchar>(pixels[i] >> 24);
        }
        converted = true;
    }
    return image;
}

// Connects to the X display on first use. FLTK's own opening ends the process when there is
// no display; this one reports it instead.
bool open_display() {
    if (fl_display)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    fl_open_display(display);
    Fl_Window::default_icon(&fltk_icon());
    return true;
}

// Takes a closed window off the screen for good: destroys it and waits until the X server has
// done so, then lets the windows that were under it repaint.
void destroy_window(Fl_Window* window) {
    window->hide();
    delete window;
    Fl::flush();
    XSync(fl_display, False);
    Fl::check();
}

// Control texts are plain; FLTK would read "@" as the start of a symbol.
std::string fltk_text(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '@')
            out += '@';
    }
    return out;
}

bool is_enter(int key) {
    return key == FL_Enter || key == FL_KP_Enter;
}

// A modal frame that hands Enter, Escape and its close button to its owner.
class KeyFrame : public Fl_Double_Window {
public:
    KeyFrame(int w, int h, const char* caption) : Fl_Double_Window(w, h) {
        copy_label(caption);
        callback([](Fl_Widget* w, void*) { static_cast<KeyFrame*>(w)->on_cancel(); });
    }
    std::function<void()> on_enter;
    std::function<void()> on_cancel;

    int handle(int event) override {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            if (is_enter(Fl::event_key()) && on_enter) {
                on_enter();
                return 1;
            }
            if (Fl::event_key() == FL_Escape && on_cancel) {
                on_cancel();
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }
};

// A push button. The one Enter would press carries a dark outline, as on Windows: the push
// button that has the focus, else the dialog's default button.
class PushButton : public Fl_Button {
public:
    PushButton(int x, int y, int w, int h, bool is_default, const char* text = nullptr)
        : Fl_Button(x, y, w, h, text), is_default_(is_default) {}

    void draw() override {
        Fl_Button::draw();
        if (!answers_enter())
            return;
        fl_color(active_r() ? FL_BLACK : fl_inactive(FL_BLACK));
        fl_rect(x(), y(), w(), h());
    }

    int handle(int event) override {
        const int used = Fl_Button::handle(event);
        // The outline may move to or from another button of the window.
        if ((event == FL_FOCUS || event == FL_UNFOCUS) && window())
            window()->redraw();
        return used;
    }

private:
    bool answers_enter() const {
        const auto* focused = dynamic_cast<const PushButton*>(Fl::focus());
        if (focused && focused->window() == window())
            return focused == this;
        return is_default_;
    }
    bool is_default_;
};

// A group box: an etched frame with its text set into the top edge.
class GroupFrame : public Fl_Widget {
public:
    GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {
        fl_font(labelfont(), labelsize());
        const int text_height = fl_height();
        const int line = y() + text_height / 2;
        draw_box(FL_ENGRAVED_FRAME, x(), line, w(), h() - (line - y()), color());
        const char* text = label();
        if (!text || !*text)
            return;
        const int text_x = x() + pixels_x(4);
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(text_x - 2, y(), static_cast<int>(fl_width(text)) + 4, text_height);
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(text, text_x, y() + text_height - fl_descent());
    }
};

// The picture beside a message box's text, by the box's icon type.
class MessageIcon : public Fl_Widget {
public:
    MessageIcon(int x, int y, UINT icon) : Fl_Widget(x, y, 32, 32), icon_(icon) {}
    void draw() override {
        if (icon_ == MB_ICONWARNING) {
            fl_color(FL_YELLOW);
            fl_polygon(x() + 16, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
            fl_color(FL_BLACK);
            fl_loop(x() + 16, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
            draw_glyph("!", FL_BLACK, 6);
            return;
        }
        fl_color(icon_ == MB_ICONERROR ? fl_rgb_color(204, 0, 0) : fl_rgb_color(0, 80, 200));
        fl_pie(x(), y(), 32, 32, 0, 360);
        if (icon_ == MB_ICONERROR) {
            fl_color(FL_WHITE);
            fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
            fl_line(x() + 10, y() + 10, x() + 22, y() + 22);
            fl_line(x() + 22, y() + 10, x() + 10, y() + 22);
            fl_line_style(0);
            return;
        }
        draw_glyph(icon_ == MB_ICONQUESTION ? "?" : "i", FL_WHITE, 0);
    }

private:
    void draw_glyph(const char* glyph, Fl_Color color, int drop) {
        fl_font(FL_HELVETICA_BOLD, 22);
        fl_color(color);
        fl_draw(glyph, x(), y() + drop, 32, 32, FL_ALIGN_CENTER, nullptr, 0);
    }
    UINT icon_;
};

// The FLTK side of one running dialog.
struct DialogView;

struct ControlView {
    DialogView* view = nullptr;
    int index = 0; // into DialogWindow::controls
    Fl_Widget* widget = nullptr;
    std::vector<std::string> labels; // combo boxes: the entries as FLTK shows them
    std::vector<Fl_Menu_Item> menu;  // combo boxes: the entries, ending in an empty item
};

struct DialogView {
    DialogWindow* dialog = nullptr;
    KeyFrame* window = nullptr;
    std::vector<ControlView> controls;
};

int control_id(const ControlView& control) {
    return control.view->dialog->controls[control.index].control->id;
}

// Shows a control's state: enabled, check mark, combo entries and selection.
void show_state(ControlView& control, const DialogControlState& state) {
    Fl_Widget* widget = control.widget;
    if (state.enabled)
        widget->activate();
    else
        widget->deactivate();
    switch (state.control->kind) {
    case ControlKind::AutoCheckBox:
    case ControlKind::AutoThreeStateCheckBox:
        static_cast<Fl_Check_Button*>(widget)->value(state.check != BST_UNCHECKED);
        break;
    case ControlKind::DropDownList: {
        auto* choice = static_cast<Fl_Choice*>(widget);
        control.labels.clear();
        for (const std::string& item : state.items)
            control.labels.push_back(fltk_text(item.c_str()));
        control.menu.assign(control.labels.size() + 1, Fl_Menu_Item{});
        for (size_t i = 0; i < control.labels.size(); ++i) {
            control.menu[i].text = control.labels[i].c_str();
            control.menu[i].labelsize_ = FONT_SIZE;
        }
        choice->menu(control.labels.empty() ? nullptr : control.menu.data());
        choice->value(state.selection);
        break;
    }
    default:
        break;
    }
    widget->redraw();
}

// Makes the widget of one template control, at its place, with its text.
Fl_Widget* make_widget(const DialogControl& control) {
    const int x = pixels_x(control.x), y = pixels_y(control.y);
    const int w = pixels_x(control.cx), h = pixels_y(control.cy);
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton:
        widget = new PushButton(x, y, w, h, control.kind == ControlKind::DefaultPushButton);
        break;
    case ControlKind::AutoCheckBox:
    case ControlKind::AutoThreeStateCheckBox:
        widget = new Fl_Check_Button(x, y, w, h);
        widget->box(FL_FLAT_BOX);
        break;
    case ControlKind::DropDownList: {
        auto* choice = new Fl_Choice(x, y, w, pixels_y(COMBO_HEIGHT_UNITS));
        choice->textfont(FONT);
        choice->textsize(FONT_SIZE);
        widget = choice;
        break;
    }
    case ControlKind::GroupBox:
        widget = new GroupFrame(x, y, w, h);
        break;
    case ControlKind::StaticLeft:
    case ControlKind::StaticCenter: {
        widget = new Fl_Box(x, y, w, h);
        // Text one line high keeps to its line; taller text wraps.
        Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP;
        if (control.kind == ControlKind::StaticLeft)
            align |= FL_ALIGN_LEFT;
        if (control.cy > 9)
            align |= FL_ALIGN_WRAP;
        widget->align(align);
        break;
    }
    }
    widget->copy_label(fltk_text(control.text).c_str());
    widget->labelfont(FONT);
    widget->labelsize(FONT_SIZE);
    return widget;
}

void on_control(Fl_Widget* widget, void* data) {
    auto& control = *static_cast<ControlView*>(data);
    DialogWindow& dialog = *control.view->dialog;
    if (dialog.controls[control.index].control->kind == ControlKind::DropDownList)
        dialog_select(dialog, control_id(control), static_cast<Fl_Choice*>(widget)->value());
    else
        dialog_click(dialog, control_id(control));
}

// Enter clicks the push button that has the focus, else the default button.
void on_enter(DialogView& view) {
    for (ControlView& control : view.controls) {
        const ControlKind kind = view.dialog->controls[control.index].control->kind;
        const bool push = kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton;
        if (push && control.widget == Fl::focus()) {
            dialog_click(*view.dialog, control_id(control));
            return;
        }
    }
    dialog_enter(*view.dialog);
}

void build_window(DialogView& view) {
    DialogWindow& dialog = *view.dialog;
    const DialogTemplate& tmpl = *dialog.tmpl;
    view.window = new KeyFrame(pixels_x(tmpl.cx), pixels_y(tmpl.cy), tmpl.caption);
    view.window->on_enter = [&view] { on_enter(view); };
    view.window->on_cancel = [&view] { dialog_cancel(*view.dialog); };
    view.controls.resize(dialog.controls.size());
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        ControlView& control = view.controls[i];
        control.view = &view;
        control.index = static_cast<int>(i);
        control.widget = make_widget(*dialog.controls[i].control);
        control.widget->callback(on_control, &control);
        show_state(control, dialog.controls[i]);
    }
    view.window->end();
}

// Places a window at the centre of its owner, or of the screen.
void place(Fl_Window& window, const Fl_Window* owner) {
    if (owner)
        window.position(owner->x() + (owner->w() - window.w()) / 2,
                        owner->y() + (owner->h() - window.h()) / 2);
    else
        window.position((Fl::w() - window.w()) / 2, (Fl::h() - window.h()) / 2);
}

const Fl_Window* owner_window(HWND owner) {
    const auto* view = owner ? static_cast<const DialogView*>(owner->backend_data) : nullptr;
    return view ? view->window : nullptr;
}

// Brings the owner back to the front once a dialog over it has gone.
void reactivate(HWND owner) {
    const auto* view = owner ? static_cast<const DialogView*>(owner->backend_data) : nullptr;
    if (view && view->window->shown())
        view->window->show();
}

class FltkBackend : public DialogBackend {
public:
    bool run_dialog(DialogWindow& dialog) override {
        if (!open_display())
            return false;
        DialogView view;
        view.dialog = &dialog;
        build_window(view);
        dialog.backend_data = &view;
        dialog_initialize(dialog);
        if (!dialog.ended) {
            place(*view.window, owner_window(dialog.owner));
            view.window->set_modal();
            view.window->show();
            while (!dialog.ended)
                Fl::wait();
        }
        dialog.backend_data = nullptr;
        destroy_window(view.window);
        reactivate(dialog.owner);
        return true;
    }

    void control_changed(DialogWindow& dialog, const DialogControlState& control) override {
        auto* view = static_cast<DialogView*>(dialog.backend_data);
        if (!view)
            return;
        const auto index = static_cast<size_t>(&control - dialog.controls.data());
        if (index < view->controls.size())
            show_state(view->controls[index], control);
    }

    int message_box(HWND owner, const char* text, const char* caption, UINT type) override {
        if (!open_display())
            return 0;
        const std::string shown = fltk_text(text);
        fl_font(FONT, FONT_SIZE);
        int text_w = MESSAGE_TEXT_WIDTH, text_h = 0;
        fl_measure(shown.c_str(), text_w, text_h, 1);
        const UINT icon = type & 0xf0;
        const int margin = 12, icon_size = icon ? 32 : 0, button_w = 75, button_h = 23;
        const int text_x = margin + (icon ? icon_size + margin : 0);
        const int body_h = std::max(icon_size, text_h);
        const int w = std::max(text_x + text_w + margin, button_w + 2 * margin);
        const int h = margin + body_h + margin + button_h + margin;

        bool done = false;
        auto* window = new KeyFrame(w, h, caption);
        window->on_enter = window->on_cancel = [&done] { done = true; };
        if (icon)
            new MessageIcon(margin, margin, icon);
        // FLTK insets a left-aligned label by 3 pixels on each side.
        auto* message = new Fl_Box(text_x - 3, margin, text_w + 6, body_h);
        message->copy_label(shown.c_str());
        message->labelfont(FONT);
        message->labelsize(FONT_SIZE);
        message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
        auto* ok = new PushButton((w - button_w) / 2, h - margin - button_h, button_w, button_h,
                                  true, "OK");
        ok->labelfont(FONT);
        ok->labelsize(FONT_SIZE);
        ok->callback([](Fl_Widget*, void* flag) { *static_cast<bool*>(flag) = true; }, &done);
        window->end();
        place(*window, owner_window(owner));
        window->set_modal();
        window->show();
        while (!done)
            Fl::wait();
        destroy_window(window);
        reactivate(owner);
        return IDOK;
    }
};

} // namespace

DialogBackend& dialog_system_backend() {
    static FltkBackend backend;
    return backend;
}
