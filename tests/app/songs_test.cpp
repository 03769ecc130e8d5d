// The song table over a recording music backend: start-up loading and the first song, the
// song keys of the music page, the error handler's stop, and shutdown.
#include "app/songs.h"
#include "pak/pak.h"
#include "render/flares.h"
#include "tests/support/recording_fmod.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const char* const SONG_FILES[SONG_COUNT] = {"data/brimel ^ velwarden - eternal hate.xm",
                                            "data/kav_dot.xm", "data/sekrit.dat"};

// Song n's bytes: n * 11 bytes of the value n, so a recorded length names the song.
std::vector<uint8_t> song_bytes(int n) {
    return std::vector<uint8_t>(static_cast<size_t>(n) * 11, static_cast<uint8_t>(n));
}

class SongTable : public testing::Test {
protected:
    // One archive-less folder for the whole program: the songs come from data/.
    static void SetUpTestSuite() {
        folder = std::make_unique<TempDir>(true);
        std::filesystem::create_directories("data");
        ASSERT_TRUE(pak_init("data.vsk", "data/"));
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override { recorder = std::make_unique<RecordingFmod>(); }
    void TearDown() override { end_run(); }

    // Shutdown for the run so far, and no song files left behind.
    void end_run() {
        songs_shutdown();
        for (const char* path : SONG_FILES)
            std::filesystem::remove(path);
    }

    // Ends the run so far and records the next one afresh, its library refusing the given
    // load (0: none).
    RecordingFmod& next_run(int refused) {
        end_run();
        recorder.reset();
        recorder = std::make_unique<RecordingFmod>();
        if (refused)
            recorder->refuse_load(refused);
        return *recorder;
    }

    // Start-up as the entry point runs it, with the songs in `missing` absent from data/;
    // the calls made so far are then forgotten unless keep_calls.
    void start_up(std::set<int> missing = {}, bool keep_calls = false) {
        for (int n = 1; n <= SONG_COUNT; n++)
            if (!missing.count(n))
                write_file(SONG_FILES[n - 1], song_bytes(n));
        songs_init_sound();
        songs_clear_handles();
        songs_load();
        songs_select_first();
        songs_start_first();
        if (!keep_calls)
            recorder->clear();
    }

    std::unique_ptr<RecordingFmod> recorder;
    static std::unique_ptr<TempDir> folder;
};

std::unique_ptr<TempDir> SongTable::folder;

TEST_F(SongTable, StartUpLoadsSongsInOrderAndStartsSongOne) {
    RecordingFmod& music = *recorder;
    start_up({}, true);
    EXPECT_EQ(music.calls,
              (Calls{"init 44100 32 0", "load 1 11", "load 2 22", "load 3 33", "play 1"}));
    ASSERT_EQ(music.loaded.size(), 3u);
    for (int n = 1; n <= SONG_COUNT; n++) {
        EXPECT_EQ(music.loaded[n - 1], song_bytes(n)) << "song " << n;
        EXPECT_TRUE(songs_loaded(n));
    }
    EXPECT_EQ(songs_current(), 1);
}

TEST_F(SongTable, MissingOrRefusedSongsStayAbsent) {
    struct Case {
        std::set<int> missing; // files left out of data/
        int refused;           // load number the library refuses, 0 none
        Calls calls;
        bool loaded[SONG_COUNT];
    };
    const Case cases[] = {
        {{2}, 0, {"init 44100 32 0", "load 1 11", "load 2 33", "play 1"}, {true, false, true}},
        {{1}, 0, {"init 44100 32 0", "load 1 22", "load 2 33"}, {false, true, true}},
        {{1, 2, 3}, 0, {"init 44100 32 0"}, {false, false, false}},
        {{}, 1, {"init 44100 32 0", "load 1 11", "load 2 22", "load 3 33"}, {false, true, true}},
        {{},
         3,
         {"init 44100 32 0", "load 1 11", "load 2 22", "load 3 33", "play 1"},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "missing " << c.missing.size() << ", refused " << c.refused);
        RecordingFmod& music = next_run(c.refused);
        start_up(c.missing, true);
        EXPECT_EQ(music.calls, c.calls);
        for (int n = 1; n <= SONG_COUNT; n++)
            EXPECT_EQ(songs_loaded(n), c.loaded[n - 1]) << "song " << n;
        EXPECT_EQ(songs_current(), 1);
    }
}

TEST_F(SongTable, SongDataOutlivesLoading) {
    RecordingFmod& music = *recorder;
    start_up();
    ASSERT_EQ(music.loaded_from.size(), 3u);
    for (int n = 1; n <= SONG_COUNT; n++) {
        std::vector<uint8_t> expected = song_bytes(n);
        EXPECT_EQ(std::memcmp(music.loaded_from[n - 1], expected.data(), expected.size()), 0)
            << "song " << n << "'s bytes were released after loading";
    }
}

TEST_F(SongTable, SongKeys) {
    struct Case {
        const char* what;
        std::set<int> missing;
        int refused;
        std::vector<int> keys;
        Calls calls;
        int current;
    };
    const Case cases[] = {
        {"1 while song 1 plays", {}, 0, {49}, {}, 1},
        {"2", {}, 0, {50}, {"stopall", "play 2"}, 2},
        {"2 then 1", {}, 0, {50, 49}, {"stopall", "play 2", "stopall", "play 1"}, 1},
        {"2 twice", {}, 0, {50, 50}, {"stopall", "play 2"}, 2},
        {"Tab", {}, 0, {9}, {"stopall", "play 3"}, 3},
        {"Tab then 2", {}, 0, {9, 50}, {"stopall", "play 3", "stopall", "play 2"}, 2},
        {"Tab then 1", {}, 0, {9, 49}, {"stopall", "play 3", "stopall", "play 1"}, 1},
        {"other keys", {}, 0, {13, 27, 37, 38, 39, 40, 112, 48, 51, 32, 0, -1, 49 + 256}, {}, 1},
        // Without song 2's file, song 3 is the second load.
        {"2, 1 with song 2 missing", {2}, 0, {50, 49}, {"stopall", "stopall", "play 1"}, 1},
        {"Tab with song 2 missing", {2}, 0, {9}, {"stopall", "play 2"}, 3},
        {"2 with song 2 refused", {}, 2, {50}, {"stopall"}, 2},
        {"Tab with song 3 missing", {3}, 0, {9}, {"stopall"}, 3},
        {"2 then 1 with song 1 missing", {1}, 0, {50, 49}, {"stopall", "play 1", "stopall"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFmod& music = next_run(c.refused);
        start_up(c.missing);
        music.clear();
        for (int key : c.keys)
            songs_key(key);
        EXPECT_EQ(music.calls, c.calls);
        EXPECT_EQ(songs_current(), c.current);
    }
}

// The flares read the song number: Tab switches them to the fast pulse, 1 or 2 back.
TEST_F(SongTable, FlaresFollowTheSongKeys) {
    start_up();
    const double t = 1.0; // flare 1's time factor is 0.25
    const double normal = std::cos(1.0 * t * 0.25) * 0.2 + 0.8;
    const double fast = std::cos(25.0 * t * 0.25) * 0.5 + 0.5;
    EXPECT_DOUBLE_EQ(flares_intensity(0, t, songs_current()), normal);
    songs_key(9);
    EXPECT_DOUBLE_EQ(flares_intensity(0, t, songs_current()), fast);
    songs_key(50);
    EXPECT_DOUBLE_EQ(flares_intensity(0, t, songs_current()), normal);
    songs_key(9);
    songs_key(49);
    EXPECT_DOUBLE_EQ(flares_intensity(0, t, songs_current()), normal);
}

TEST_F(SongTable, SelectingTheFirstSongAgainAfterAnotherResetsTheNumberOnly) {
    RecordingFmod& music = *recorder;
    start_up();
    songs_key(9);
    music.clear();
    songs_select_first();
    EXPECT_EQ(songs_current(), 1);
    EXPECT_EQ(music.calls, Calls{});
}

TEST_F(SongTable, ShutdownFreesSongsInOrderThenCloses) {
    RecordingFmod& music = *recorder;
    start_up();
    songs_key(50);
    music.clear();
    songs_shutdown();
    EXPECT_EQ(music.calls, (Calls{"free 1", "free 2", "free 3", "close"}));
    music.clear();
    songs_shutdown();
    EXPECT_EQ(music.calls, Calls{"close"}) << "nothing is freed twice";
}

TEST_F(SongTable, ErrorHandlerStopsOnlyWhenSongOneLoaded) {
    struct Case {
        const char* what;
        std::set<int> missing;
        int refused;
        Calls calls; // stop for the error, then shutdown
    };
    const Case cases[] = {
        {"all loaded", {}, 0, {"stopall", "free 1", "free 2", "free 3", "close"}},
        {"song 1 missing", {1}, 0, {"free 1", "free 2", "close"}},
        {"song 1 refused", {}, 1, {"free 2", "free 3", "close"}},
        {"song 2 missing", {2}, 0, {"stopall", "free 1", "free 2", "close"}},
        {"none loaded", {1, 2, 3}, 0, {"close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFmod& music = next_run(c.refused);
        start_up(c.missing);
        music.clear();
        songs_stop_for_error();
        songs_shutdown();
        EXPECT_EQ(music.calls, c.calls);
    }
}

// The display fails before the songs are loaded: handles were cleared, so nothing is stopped
// or freed, and the sound system is still closed.
TEST_F(SongTable, ErrorBeforeTheSongsLoad) {
    RecordingFmod& music = *recorder;
    songs_init_sound();
    songs_clear_handles();
    songs_stop_for_error();
    songs_shutdown();
    EXPECT_EQ(music.calls, (Calls{"init 44100 32 0", "close"}));
}

} // namespace
