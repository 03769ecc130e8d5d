// The whole viewer in this process, headless, on an archive given on the command line: the
// real WinMain with SDL's dummy drivers, the Configuration dialog answered with Run, and one
// key per frame through every section, every report page, every photograph and every song,
// then Escape. scripts/bench runs it under /usr/bin/time for the viewer's peak memory.
//   viewer_walk ARCHIVE
#include "app/config_dialog.h"
#include "app/main_loop.h"
#include "app/winmain.h"
#include "platform/allocator.h"
#include "platform/dialogs.h"
#include "platform/ptc.h"
#include "sections/gallery.h"
#include "sections/report.h"
#include "tests/support/sample_walk.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Answers the Configuration dialog with Run, and every message box with OK.
class RunAnswer : public DialogBackend {
public:
    bool run_dialog(DialogWindow& dialog) override {
        dialog_initialize(dialog);
        if (!dialog.ended)
            dialog_click(dialog, IDC_RUN);
        return true;
    }
    void control_changed(DialogWindow&, const DialogControlState&) override {}
    int message_box(HWND, const char* text, const char*, UINT) override {
        std::fprintf(stderr, "viewer_walk: message box: %s\n", text);
        return IDOK;
    }
};

struct Walk {
    std::vector<int> keys = sample_walk_keys();
    size_t frames = 0;
};

// After frame k (frame 0 is the loading screen) the k-th key is queued.
void observe(const PixelSurface&, void* context) {
    auto* walk = static_cast<Walk*>(context);
    const size_t frame = walk->frames++;
    if (frame >= 1 && frame <= walk->keys.size())
        ptc_queue_key(KeyEvent(walk->keys[frame - 1], false, false, false));
    if (frame > walk->keys.size() + 5)
        throw ptc::DynamicError("quit"); // Escape was not taken
}

long peak_kib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long kib = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib;
}

} // namespace

int main(int argc, char** argv) {
    allocator_reuse_freed_blocks(); // as the viewer's main does
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewer_walk ARCHIVE\n");
        return 2;
    }
    const std::string archive = std::filesystem::absolute(argv[1]).string();
    char pattern[] = "/tmp/tarnholm-walk-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) {
        std::perror("viewer_walk: work folder");
        return 1;
    }
    std::filesystem::create_symlink(archive, "data.vsk");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    RunAnswer answer;
    dialog_set_backend(&answer);
    Walk walk;
    ptc_set_frame_observer(observe, &walk);
    const int status = WinMain(nullptr, nullptr, nullptr, 0);
    ptc_set_frame_observer(nullptr, nullptr);
    dialog_set_backend(nullptr);

    std::filesystem::remove_all(pattern);
    const bool walked = walk.frames == walk.keys.size() + 1 && main_loop_quit_requested();
    std::printf("viewer_walk: %zu frames, %zu keys, status %d, peak %ld KiB\n", walk.frames,
                walk.keys.size(), status, peak_kib());
    return walked && status == 0 ? 0 : 1;
}
