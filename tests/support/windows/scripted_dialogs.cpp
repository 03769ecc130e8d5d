// The scripted dialogs on Windows, over the system's own dialogs. While a ScriptedDialogs
// exists, the program's calls of DialogBoxParamA, EndDialog and MessageBoxA reach it first:
// their entries in the program's import table point here. A dialog is then made by the system
// from the program's resources, with a procedure of ours in front of the program's that
// records its messages and plays the script, one step per posted message, as a user would:
// BM_CLICK on a button, a selection and its CBN_SELCHANGE, Enter and Escape through
// IsDialogMessageA, the window menu's Close. Message boxes are recorded, not shown.
#include "tests/support/scripted_dialogs.h"

#include <cstring>
#include <utility>

struct ScriptedRun {
    size_t record = 0; // index into the runs
    HWND window = nullptr;
    DLGPROC procedure = nullptr; // the program's
    LPARAM param = 0;            // the program's init parameter
    std::vector<DialogAction> script;
    size_t step = 0;    // the next step to play
    bool ended = false; // the procedure called EndDialog
};

namespace {

constexpr UINT WM_PLAY_STEP = WM_APP + 0x51; // plays the next step of the script

ScriptedDialogs* installed = nullptr; // the one that receives the calls

using DialogBoxParamFn = INT_PTR(WINAPI*)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
using EndDialogFn = BOOL(WINAPI*)(HWND, INT_PTR);
using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

DialogBoxParamFn system_dialog_box = nullptr;
EndDialogFn system_end_dialog = nullptr;
MessageBoxFn system_message_box = nullptr;

// The import table slot through which this program calls name of dll; null when it does not.
void** import_slot(const char* dll, const char* name) {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; module->Name; ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Points the program's calls of name at replacement; returns what they reached before.
void* redirect(const char* name, void* replacement) {
    void** slot = import_slot("user32.dll", name);
    if (!slot)
        return nullptr;
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* before = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return before;
}

INT_PTR WINAPI recorded_dialog_box(HINSTANCE, LPCSTR name, HWND owner, DLGPROC procedure,
                                   LPARAM param) {
    return installed->dialog_box(name, owner, procedure, param);
}

int WINAPI recorded_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return installed->message_box(owner, text, caption, type);
}

ScriptedRun* run_of(HWND window) {
    return reinterpret_cast<ScriptedRun*>(GetWindowLongPtrA(window, DWLP_USER));
}

BOOL WINAPI recorded_end_dialog(HWND window, INT_PTR result) {
    if (ScriptedRun* run = run_of(window))
        run->ended = true;
    return system_end_dialog(window, result);
}

std::string window_text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string class_of(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A control's state as DialogRun keeps it.
DialogControlState state_of(HWND control) {
    DialogControlState state;
    state.id = GetDlgCtrlID(control);
    state.enabled = IsWindowEnabled(control) != FALSE;
    const std::string kind = class_of(control);
    if (_stricmp(kind.c_str(), "Button") == 0)
        state.check = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
    if (_stricmp(kind.c_str(), "ComboBox") == 0) {
        const auto count = SendMessageA(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char item[256] = {};
            if (SendMessageA(control, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof item))
                SendMessageA(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            state.items.emplace_back(item);
        }
        state.selection = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
    }
    return state;
}

std::vector<DialogControlState> controls_of(HWND dialog) {
    std::vector<DialogControlState> states;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        states.push_back(state_of(child));
    return states;
}

// A key as the dialog's message loop would hand it over: to the control with the focus.
void press(HWND dialog, WPARAM key) {
    HWND focus = GetFocus();
    MSG message{};
    message.hwnd = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    IsDialogMessageA(dialog, &message);
}

void play(HWND dialog, const DialogAction& action) {
    HWND control = action.control_id ? GetDlgItem(dialog, action.control_id) : nullptr;
    const bool usable = control && IsWindowEnabled(control);
    switch (action.kind) {
    case DialogAction::Kind::Click:
        if (usable)
            SendMessageA(control, BM_CLICK, 0, 0);
        break;
    case DialogAction::Kind::Select:
        if (usable && action.index >= 0 &&
            action.index < SendMessageA(control, CB_GETCOUNT, 0, 0)) {
            SendMessageA(control, CB_SETCURSEL, action.index, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(action.control_id, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(control));
        }
        break;
    case DialogAction::Kind::Enter:
        press(dialog, VK_RETURN);
        break;
    case DialogAction::Kind::Escape:
        press(dialog, VK_ESCAPE);
        break;
    case DialogAction::Kind::Close:
        SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case DialogAction::Kind::Call:
        action.call(dialog);
        break;
    }
}

} // namespace

// In front of the program's procedure: records WM_INITDIALOG and WM_COMMAND with what the
// procedure answered, keeps the controls' state as the dialog goes, and plays the script.
INT_PTR CALLBACK scripted_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        auto* run = reinterpret_cast<ScriptedRun*>(lparam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
        run->window = window;
        lparam = run->param;
    }
    ScriptedRun* run = run_of(window);
    if (!run)
        return FALSE;
    DialogRun& record = installed->runs_[run->record];
    if (message == WM_PLAY_STEP) {
        installed->play_next(*run);
        return TRUE;
    }
    if (message == WM_DESTROY)
        record.controls = controls_of(window);
    const INT_PTR returned = run->procedure(window, message, wparam, lparam);
    if (message == WM_INITDIALOG || message == WM_COMMAND)
        installed->runs_[run->record].calls.push_back({message, wparam, lparam, returned});
    if (message == WM_INITDIALOG)
        PostMessageA(window, WM_PLAY_STEP, 0, 0);
    return returned;
}

ScriptedDialogs::ScriptedDialogs() {
    installed = this;
    auto* dialog_box = redirect("DialogBoxParamA", reinterpret_cast<void*>(recorded_dialog_box));
    auto* end_dialog = redirect("EndDialog", reinterpret_cast<void*>(recorded_end_dialog));
    auto* message_box = redirect("MessageBoxA", reinterpret_cast<void*>(recorded_message_box));
    // A second ScriptedDialogs finds the slots pointing here already.
    if (dialog_box != reinterpret_cast<void*>(recorded_dialog_box))
        system_dialog_box = reinterpret_cast<DialogBoxParamFn>(dialog_box);
    if (end_dialog != reinterpret_cast<void*>(recorded_end_dialog))
        system_end_dialog = reinterpret_cast<EndDialogFn>(end_dialog);
    if (message_box != reinterpret_cast<void*>(recorded_message_box))
        system_message_box = reinterpret_cast<MessageBoxFn>(message_box);
}

ScriptedDialogs::~ScriptedDialogs() {
    redirect("DialogBoxParamA", reinterpret_cast<void*>(system_dialog_box));
    redirect("EndDialog", reinterpret_cast<void*>(system_end_dialog));
    redirect("MessageBoxA", reinterpret_cast<void*>(system_message_box));
    installed = nullptr;
}

const DialogControlState* DialogRun::control(int id) const {
    for (const DialogControlState& state : controls)
        if (state.id == id)
            return &state;
    return nullptr;
}

std::vector<DialogAction> ScriptedDialogs::next_script(int template_id) {
    std::vector<DialogAction> script;
    auto& queued = scripts_[template_id];
    if (!queued.empty()) {
        script = std::move(queued.front());
        queued.erase(queued.begin());
    }
    return script;
}

int ScriptedDialogs::template_of(HWND dialog) const {
    for (const ScriptedRun* run : running_)
        if (run->window == dialog)
            return runs_[run->record].template_id;
    return 0;
}

INT_PTR ScriptedDialogs::dialog_box(const char* template_name, HWND owner, DLGPROC procedure,
                                    LPARAM param) {
    if (!display_)
        return -1;
    const auto template_id = static_cast<int>(reinterpret_cast<uintptr_t>(template_name));
    ScriptedRun run;
    run.record = runs_.size();
    run.procedure = procedure;
    run.param = param;
    run.script = next_script(template_id);
    runs_.emplace_back();
    runs_[run.record].template_id = template_id;
    runs_[run.record].owner_template_id = template_of(owner);
    running_.push_back(&run);
    // The program's own resources, whatever instance handle the caller had.
    const INT_PTR result = system_dialog_box(GetModuleHandleA(nullptr), template_name, owner,
                                             scripted_procedure, reinterpret_cast<LPARAM>(&run));
    running_.pop_back();
    DialogRun& record = runs_[run.record];
    record.ended = run.ended;
    record.actions_left = static_cast<int>(run.script.size() - run.step);
    record.result = result;
    return result;
}

void ScriptedDialogs::play_next(ScriptedRun& run) {
    if (run.ended)
        return;
    if (run.step == run.script.size()) {
        system_end_dialog(run.window, -1); // the script ran out with the dialog still open
        return;
    }
    play(run.window, run.script[run.step++]);
    PostMessageA(run.window, WM_PLAY_STEP, 0, 0);
}

int ScriptedDialogs::message_box(HWND owner, const char* text, const char* caption, UINT type) {
    if (!display_)
        return 0;
    boxes_.push_back({template_of(owner), text ? text : "", caption ? caption : "Error", type});
    return answer_;
}
