// Start-up and shutdown of the whole viewer: the dialog's answers, a bad archive, the display
// options and the one handler for display errors.
#include "tests/app/viewer_harness.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each test scripts the dialog, calls run() to put the real WinMain through a whole session, then
// asserts on what the harness kept: the presented frames, the recorded music calls and the message
// boxes. Display errors are produced by throwing ptc::DynamicError from on_frame, which runs
// inside the presentation of a frame. Tests that supply their own dialog answers set answer_run to
// false first, or run() would add a click on Run. Tests that run the viewer more than once in new
// conditions call reset_viewer_state() between runs.
constexpr int KEY_A = 65;

using StartupTest = ViewerTest;

TEST_F(StartupTest, QuittingTheDialogTouchesNothing) {
    for (auto quit : {Click(IDC_QUIT), Escape(), Close()}) {
        answer_run = false;
        dialogs.on_dialog(IDD_CONFIGURATION, {quit});
        EXPECT_EQ(run({}), 0);
        EXPECT_FALSE(file_exists("data.vsk"));
        EXPECT_TRUE(frames.empty());
        // The recorder is not cleared between the three ways of quitting, so this covers the runs
        // so far, not just the latest.
        EXPECT_TRUE(music.calls.empty());
        EXPECT_TRUE(dialogs.message_boxes().empty());
    }
}

TEST_F(StartupTest, NoDisplayForTheDialogEndsQuietlyWithStatusZero) {
    answer_run = false;
    dialogs.without_display();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_FALSE(file_exists("data.vsk"));
    EXPECT_TRUE(music.calls.empty());
}

// Builds an archive that is a header and nothing else. The memcpy takes sizeof header.magic bytes
// whatever the string's length, so magic must be at least that long. The dates are the same in
// both cases below, which leaves one wrong field in each.
std::vector<uint8_t> archive_header(const char* magic, uint32_t version) {
    PakHeader header{};
    std::memcpy(header.magic, magic, sizeof header.magic);
    header.version = version;
    header.date1 = header.date2 = PakDate{2001, 7, 12};
    std::vector<uint8_t> bytes(PAK_HEADER_SIZE);
    pak_header_encode(header, bytes.data());
    return bytes;
}

TEST_F(StartupTest, BadArchiveShowsTheErrorBoxAndEndsWithStatusZero) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong signature", archive_header("[VESSKA]", PAK_VERSION)},
        {"wrong version", archive_header("[VESSKO]", 0x20000)},
    };
    for (const auto& c : cases) {
        reset_viewer_state();
        write_file("data.vsk", c.bytes);
        // A new script object for each case keeps its box count separate. run() would queue its
        // own click on the fixture's dialogs, not on this one, hence answer_run = false.
        ScriptedDialogs fresh;
        fresh.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
        answer_run = false;
        music.clear();
        EXPECT_EQ(run({}), 0) << c.what;
        ASSERT_EQ(fresh.message_boxes().size(), 1u) << c.what;
        const MessageBoxRecord& box = fresh.message_boxes()[0];
        EXPECT_EQ(box.owner_template_id, 0);
        EXPECT_EQ(box.text, "Error initializing Vessko file system");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_ICONERROR);
        // A rejected archive must stay byte for byte as it was; only a missing one is created.
        EXPECT_EQ(read_file("data.vsk"), c.bytes) << c.what;
        EXPECT_TRUE(frames.empty());
        EXPECT_TRUE(music.calls.empty()) << c.what; // the sound system was never started
    }
}

TEST_F(StartupTest, MissingArchiveIsCreatedAndTheLooseFilesShow) {
    // Frame 0 is the loading screen and frame 1 the instructions. Right is queued after frame 1,
    // so frame 2 shows the first page; Escape follows after frame 2.
    ASSERT_EQ(run(one_per_frame({KEY_RIGHT})), 0);
    EXPECT_TRUE(file_exists("data.vsk"));
    EXPECT_TRUE(band_shows(frames[1], "instructions.tga"));
    EXPECT_TRUE(band_shows(frames[2], "page01.tga"));
}

TEST_F(StartupTest, StartsAndShutsDownInOrder) {
    ASSERT_EQ(run({}), 0);
    // An ordinary exit frees the songs without a "stopall" before them; that call belongs to the
    // error path.
    EXPECT_EQ(music.calls, (std::vector<std::string>{
                               "init 44100 32 0", "load 1 " + std::to_string(song_bytes(0).size()),
                               "load 2 " + std::to_string(song_bytes(1).size()),
                               "load 3 " + std::to_string(song_bytes(2).size()), "play 1", "free 1",
                               "free 2", "free 3", "close"}));
    const std::string first = song_bytes(0);
    ASSERT_EQ(music.loaded.size(), 3u);
    EXPECT_EQ(music.loaded[0], std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(songs_current(), 1);
    // The display objects are gone after shutdown.
    EXPECT_EQ(screen_frame(), nullptr);
    EXPECT_EQ(screen_content(), nullptr);
    EXPECT_EQ(screen_surface_count(), 0);
}

// Every start-up resource is read once, in its fixed order: the loading screen's images, the
// menu highlights, the music page, the songs, the report pages, the instructions and credits.
TEST_F(StartupTest, LoadsTheStartUpResourcesInOrder) {
    // The watch starts after SetUp has written the content set, so the test's own writes are not
    // among the names, and before run(), so the first image is not missed.
    OpenWatch watch("data");
    ASSERT_TRUE(watch.watching());
    ASSERT_EQ(run({}), 0); // Escape as the first key: no picture is ever read
    const std::vector<std::string> opened = watch.names();

    std::vector<std::string> expected = {
        "background.tga",     "flare1.tga",          "flare2.tga",        "flare3.tga",
        "loading.tga",        "pictures-hilite.tga", "report-hilite.tga", "music-hilite.tga",
        "credits-hilite.tga", "music.tga",           SONG_NAMES[0],       SONG_NAMES[1],
        SONG_NAMES[2]};
    for (int n = 1; n <= REPORT_PAGE_COUNT; ++n)
        expected.push_back(page_name(n));
    expected.push_back("instructions.tga");
    expected.push_back("credits.tga");
    // Comparing the whole list also catches a file that is opened twice or one that should not be
    // opened yet.
    EXPECT_EQ(opened, expected);
}

TEST_F(StartupTest, MissingSongsAreSkipped) {
    std::filesystem::remove(content_path(SONG_NAMES[0]));
    music.refuse_load(2); // the second load (song 3) is refused by the library
    ASSERT_EQ(run({}), 0);
    // Load numbers count attempts, not songs: load 1 is song 2 here. With song 1 absent there is
    // no "play 1", and the refused load 2 has nothing to free.
    EXPECT_EQ(music.calls,
              (std::vector<std::string>{
                  "init 44100 32 0", "load 1 " + std::to_string(song_bytes(1).size()),
                  "load 2 " + std::to_string(song_bytes(2).size()), "free 1", "close"}));
}

// The window SDL made for the console: full screen on the desktop, or a resizable window.
Uint32 console_window_flags() {
    // SDL window ids start at 1, and an id with no window gives null and is passed over.
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(window)) == "Tarnholm 2001 Zaridudoduv")
                return SDL_GetWindowFlags(window);
    // No flags at all fails the caller's check in both modes, so a missing window cannot pass for
    // a windowed one.
    return 0;
}

TEST_F(StartupTest, FullscreenChoiceReachesTheConsole) {
    for (bool fullscreen : {true, false}) {
        reset_viewer_state();
        answer_run = false;
        // The reset above turns full screen on, so Run alone keeps it and one click on the check
        // box turns it off.
        dialogs.on_dialog(IDD_CONFIGURATION,
                          fullscreen
                              ? std::vector<DialogAction>{Click(IDC_RUN)}
                              : std::vector<DialogAction>{Click(IDC_FULLSCREEN), Click(IDC_RUN)});
        std::vector<std::string> options;
        ptc_set_option_observer(
            [](const char* option, void* context) {
                static_cast<std::vector<std::string>*>(context)->push_back(option);
            },
            &options);
        Uint32 flags = 0;
        // The flags are read during frame 0, while the console window is still open.
        on_frame = [&](int index, const PixelSurface& presented) {
            if (index == 0) {
                flags = console_window_flags();
                EXPECT_EQ(presented.width(), 800);
                EXPECT_EQ(presented.height(), 600);
            }
        };
        ASSERT_EQ(run({}), 0);
        // The observer holds a pointer to this iteration's options, so it is removed before that
        // vector goes away.
        ptc_set_option_observer(nullptr, nullptr);
        const std::vector<std::string> expected_options =
            fullscreen ? std::vector<std::string>{"DirectX"}
                       : std::vector<std::string>{"DirectX", "windowed output"};
        EXPECT_EQ(options, expected_options);
        // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of them SDL_WINDOW_FULLSCREEN.
        // Testing for non-zero would also accept plain full screen, so the whole mask is compared.
        EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
                  fullscreen);
        EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, !fullscreen);
        EXPECT_EQ(config_fullscreen(), fullscreen);
    }
}

// A display error ends the viewer through the one handler: the display objects go, the music
// stops when song 1 loaded, the error is reported unless it is exactly "quit", and the songs
// are freed and the sound system closed.
TEST_F(StartupTest, DisplayErrorsEndTheViewerThroughTheHandler) {
    const struct {
        // Only the exact text is silent: a capital letter or a trailing space makes it an error to
        // report.
        const char* message;
        bool reported;
    } cases[] = {{"quit", false}, {"Quit", true}, {"quit ", true}, {"the display went away", true}};
    for (const auto& c : cases) {
        reset_viewer_state();
        ScriptedDialogs fresh;
        fresh.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
        answer_run = false;
        music.clear();
        on_frame = [&](int index, const PixelSurface&) {
            if (index == 3)
                throw ptc::DynamicError(c.message);
        };
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN}), false), 0);
        std::string err = ::testing::internal::GetCapturedStderr();
        // The harness stores a frame before calling on_frame, so throwing at index 3 leaves frames
        // 0 to 3.
        EXPECT_EQ(frames.size(), 4u) << c.message;
        // Load numbers go on from run to run: this run's songs are the last three loads.
        ASSERT_EQ(music.calls.size(), 10u) << c.message;
        // The ten calls are init, three loads and play, then these five from the handler and
        // shutdown.
        std::vector<std::string> tail(music.calls.end() - 5, music.calls.end());
        EXPECT_EQ(tail[0], "stopall") << c.message;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(tail[i].rfind("free ", 0), 0u) << tail[i];
        EXPECT_EQ(tail[4], "close");
        if (c.reported) {
            ASSERT_EQ(fresh.message_boxes().size(), 1u) << c.message;
            EXPECT_EQ(fresh.message_boxes()[0].text, c.message);
            EXPECT_EQ(err, "Error: " + std::string(c.message) + "\n");
        } else {
            EXPECT_TRUE(fresh.message_boxes().empty());
            EXPECT_EQ(err, "");
        }
        EXPECT_EQ(screen_frame(), nullptr);
        EXPECT_EQ(screen_content(), nullptr);
    }
}

TEST_F(StartupTest, ErrorWithoutTheFirstSongDoesNotStopTheMusic) {
    std::filesystem::remove(content_path(SONG_NAMES[0]));
    // Frame 1 is the first after the loading screen, so the songs are already loaded. Songs 2 and
    // 3 hold loads 1 and 2 and are both freed, but without song 1 there is no "stopall".
    on_frame = [&](int index, const PixelSurface&) {
        if (index == 1)
            throw ptc::DynamicError("quit");
    };
    ASSERT_EQ(run({}, false), 0);
    EXPECT_EQ(music.calls,
              (std::vector<std::string>{
                  "init 44100 32 0", "load 1 " + std::to_string(song_bytes(1).size()),
                  "load 2 " + std::to_string(song_bytes(2).size()), "free 1", "free 2", "close"}));
}

TEST_F(StartupTest, ErrorDuringTheLoadingScreenIsHandledToo) {
    // Frame 0 is presented before any song is loaded, the earliest point at which a frame can
    // fail.
    on_frame = [&](int index, const PixelSurface&) {
        if (index == 0)
            throw ptc::DynamicError("loading failed");
    };
    ASSERT_EQ(run({}, false), 0);
    EXPECT_EQ(frames.size(), 1u);
    // Nothing was loaded or started yet: the sound system is only closed.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"init 44100 32 0", "close"}));
    ASSERT_EQ(dialogs.message_boxes().size(), 1u);
    EXPECT_EQ(dialogs.message_boxes()[0].text, "loading failed");
}

TEST_F(StartupTest, ViewerRunsAgainAfterAnError) {
    on_frame = [&](int index, const PixelSurface&) {
        if (index == 2)
            throw ptc::DynamicError("quit");
    };
    ASSERT_EQ(run({}, false), 0);
    // Left in place, the observer would throw at frame 2 of the second run as well.
    on_frame = nullptr;
    reset_viewer_state();
    ASSERT_EQ(run(one_per_frame({KEY_A})), 0);
    // run() empties frames at its start, so this is the second run's frame 2: the key queued after
    // frame 1 has left the instructions, which the reset brought back.
    EXPECT_TRUE(band_shows(frames[2], "page01.tga"));
}

} // namespace
