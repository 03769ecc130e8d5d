// Start-up in its fixed order, the one handler for display errors, and shutdown.
#include "app/winmain.h"

#include "app/command_line.h"
#include "app/config_dialog.h"
#include "app/main_loop.h"
#include "app/screen.h"
#include "app/songs.h"
#include "pak/lzw.h"
#include "pak/pak.h"
#include "render/flares.h"
#include "render/image_surface.h"
#include "sections/report.h"

#include <cstdio>
#include <cstring>
#include <memory>

static const char* const WINDOW_TITLE = "Tarnholm 2001 Zaridudoduv";

// The display objects of the guarded region. Leaving it, by the end of the main loop or by an
// error, releases the working surfaces (staging, content, frame) and then the console.
struct DisplayObjects {
    std::unique_ptr<DisplayConsole> console;
    DisplayObjects() = default;
    DisplayObjects(const DisplayObjects&) = delete;
    DisplayObjects& operator=(const DisplayObjects&) = delete;
    ~DisplayObjects() { release(); }
    void release() {
        screen_release_surfaces();
        console.reset();
    }
};

static void open_console(DisplayObjects& display) {
    display.console = std::make_unique<DisplayConsole>();
    display.console->option("DirectX");
    if (!config_fullscreen())
        display.console->option("windowed output");
    display.console->open(WINDOW_TITLE, SCREEN_WIDTH, SCREEN_HEIGHT, format_rgb32(), 2);
}

// Everything that needs the display: the loading screen, the remaining loads, the main loop,
// and the release of the display objects. Display errors leave it as ptc::DynamicError.
static void run_display() {
    DisplayObjects display;
    open_console(display);
    loading_screen_show(*display.console);

    screen_load_image(IMAGE_MUSIC);
    screen_create_content();
    songs_load();
    songs_select_first();
    report_load();
    screen_load_image(IMAGE_INSTRUCTIONS);
    screen_load_image(IMAGE_CREDITS);
    lzw_release_dictionary(); // start-up's loads are done; the run reads photographs from here
    main_loop_set_start_sections();
    songs_start_first();
    main_loop_clear_quit();

    content_clear();
    flares_start_timer();
    content_show_image(IMAGE_INSTRUCTIONS);
    main_loop_run(*display.console);

    display.release();
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
    config_set_instance(instance);
    config_register_templates();
    INT_PTR choice = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                     config_dialog_proc, 0);
    if (choice == -1) {
        std::fprintf(stderr, "tarnholm: cannot show the Configuration dialog: no display\n");
        return 0;
    }
    if (choice == 0)
        return 0;

    if (!pak_init(cmdline_archive_name(), "data/")) {
        MessageBoxA(nullptr, "Error initializing Vessko file system", "Error", MB_ICONERROR);
        return 0;
    }
    winmain_show_report();
    return 0;
}

void winmain_show_report() {
    songs_init_sound();
    songs_clear_handles();
    try {
        run_display();
    } catch (ptc::DynamicError& error) {
        songs_stop_for_error();
        if (std::strcmp(error.message(), "quit") != 0)
            error.report();
    }
    songs_shutdown();
}
