// The timed key list of a video: its lines, its refusals, its ending and how its keys come due.
#include "app/key_list.h"
#include "app/main_loop.h"
#include "platform/perf_counter.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyList, ReadsOneTimedKeyALine) {
    std::vector<TimedKey> keys;
    std::string error;
    ASSERT_TRUE(key_list_parse("# a tour of my own\n"
                               "0 Enter\n"
                               "\n"
                               "  1.5\tright   # the second page\r\n"
                               "1.5 RIGHT\n"
                               "2.25 Down\n"
                               "3 up\n4 left\n5 f1\n6 1\n7 2\n8 Tab\n9.001 Escape",
                               &keys, &error))
        << error;
    // The two keys at 1500 both stay: equal times are allowed and are not merged, only a time that
    // goes backwards is refused.
    const std::vector<TimedKey> want = {
        {0, KEY_ENTER}, {1500, KEY_RIGHT}, {1500, KEY_RIGHT},  {2250, KEY_DOWN},
        {3000, KEY_UP}, {4000, KEY_LEFT},  {5000, KEY_F1},     {6000, KEY_1},
        {7000, KEY_2},  {8000, KEY_TAB},   {9001, KEY_ESCAPE},
    };
    EXPECT_EQ(keys, want);
}

TEST(KeyList, RefusesWhatItCannotRead) {
    const struct {
        const char* text;
        // Just the beginning of the expected message, so a row can leave out a long tail such as
        // the list of known keys.
        const char* error;
    } cases[] = {
        {"", "holds no keys"},
        {"# only words\n\n", "holds no keys"},
        {"1 Right\n2\n", "line 2: a time without a key"},
        {"1 Right now\n", "line 1: more than a time and a key: 'now'"},
        {"soon Right\n", "line 1: 'soon' is not a number of seconds"},
        {"-1 Right\n", "line 1: '-1' is not a number of seconds"},
        {".5 Right\n", "line 1: '.5' is not a number of seconds"},
        {"1e3 Right\n", "line 1: '1e3' is not a number of seconds"},
        {"100000 Right\n", "line 1: '100000' is not a number of seconds"},
        {"2 Right\n1 Left\n", "line 2: the time '1' is before the line above"},
        {"1 Space\n", "line 1: unknown key 'Space' (Enter, Escape, Tab, Left, Up, Right, Down, "
                      "F1, 1 or 2)"},
        {"1 Escape\n2 Right\n", "line 2: a key after Escape, which ends the video"},
        {"1 Rig\x01ht\n", "line 1: unknown key 'Rig?ht'"},
    };
    for (const auto& c : cases) {
        std::vector<TimedKey> keys;
        std::string error;
        EXPECT_FALSE(key_list_parse(c.text, &keys, &error)) << c.text;
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test. In the last row the control byte 0x01 must come back as '?' in the message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

// A file that is missing, no regular file (a device could be read for ever) or past the limit
// is refused; a list at the limit is read.
TEST(KeyList, OnlyARegularFileOfBoundedSizeIsRead) {
    TempDir dir;
    const std::string at_limit = dir.file("at-limit.txt");
    // "0 Right\n" is 8 bytes, so the newlines bring the file to exactly KEY_LIST_MAX_BYTES.
    // Changing that first line means changing the 8 with it.
    write_file(at_limit, "0 Right\n" + std::string(KEY_LIST_MAX_BYTES - 8, '\n'));
    const std::string past_limit = dir.file("past-limit.txt");
    // One byte over the limit. Blank lines alone would be refused as holding no keys, so the exact
    // message compared below shows that the size was the reason.
    write_file(past_limit, std::string(KEY_LIST_MAX_BYTES + 1, '\n'));
    const struct {
        std::string path, error;
    } refused[] = {
        {dir.file("missing.txt"), "cannot be read"},
        {dir.path(), "cannot be read"},
        {null_device_path(), "cannot be read"},
        {past_limit, "is larger than the 1 MiB a key list may hold"},
    };
    for (const auto& c : refused) {
        std::vector<TimedKey> keys;
        std::string error;
        EXPECT_FALSE(key_list_read(c.path, &keys, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    std::vector<TimedKey> keys;
    std::string error;
    ASSERT_TRUE(key_list_read(at_limit, &keys, &error)) << error;
    EXPECT_EQ(keys, (std::vector<TimedKey>{{0, KEY_RIGHT}}));
}

TEST(KeyList, ALastKeyOtherThanEscapeGetsAPageTimeBeforeTheEnd) {
    EXPECT_EQ(key_list_ending({{500, KEY_RIGHT}}),
              (std::vector<TimedKey>{{500, KEY_RIGHT}, {500 + TOUR_PAGE_MS, KEY_ESCAPE}}));
    // A list that already ends in Escape comes back unchanged, even though its last page is on
    // show for only 200 ms.
    EXPECT_EQ(key_list_ending({{500, KEY_RIGHT}, {700, KEY_ESCAPE}}),
              (std::vector<TimedKey>{{500, KEY_RIGHT}, {700, KEY_ESCAPE}}));
}

// On a frame clock, keys come when their time has come, one a frame, however many are due.
TEST(KeyList, KeysComeDueOnTheClockOneAFrame) {
    // The clock moves only by advance(), so the result does not depend on how fast the test runs.
    FrameClock clock(60);
    perf_counter_use(&clock);
    TimedKeys source({{0, KEY_ENTER}, {50, KEY_DOWN}, {50, KEY_DOWN}, {50, KEY_DOWN}});
    std::vector<int> given; // per frame: the key, or 0
    // The three keys due at 50 ms come out in frames 3, 4 and 5. Frames 6 and 7 check that a
    // used-up list gives nothing more.
    for (int frame = 0; frame < 8; ++frame) {
        int code = 0;
        given.push_back(source.next_key(&code) ? code : 0);
        clock.advance();
    }
    // The clock is a local of this test, so it is taken out of use before it goes out of scope.
    perf_counter_use(nullptr);
    // 50 ms is the fourth tick (0, 16, 33, 50).
    EXPECT_EQ(given, (std::vector<int>{KEY_ENTER, 0, 0, KEY_DOWN, KEY_DOWN, KEY_DOWN, 0, 0}));
}

} // namespace
