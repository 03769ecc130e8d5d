// A timed list of keys for a video, read from a text file: one key a line, as "SECONDS KEY"
// ("12.5 Right"), the seconds counted from the first frame and never going back, the key one of
// the viewer's (Enter, Escape, Tab, Left, Up, Right, Down, F1, 1, 2; letter case ignored). Blank
// lines and everything after a '#' are left out. Escape ends the video, as it ends the viewer;
// a list without one ends a page's time of the tour after its last key.
#pragma once

#include "app/tour.h"

#include <cstdint>
#include <string>
#include <vector>

struct TimedKey {
    int64_t ms; // when it is due
    int code;   // its virtual-key code
    bool operator==(const TimedKey&) const = default;
};

// The keys of a list's text; false with the reason ("line 3: ..."), one line, in *error.
bool key_list_parse(const std::string& text, std::vector<TimedKey>* keys, std::string* error);
// The largest key list read, far beyond any list of keys a person writes.
constexpr int64_t KEY_LIST_MAX_BYTES = 1 << 20;
// The list in the regular file at path (at most KEY_LIST_MAX_BYTES); false with the reason in
// *error.
bool key_list_read(const std::string& path, std::vector<TimedKey>* keys, std::string* error);
// The list as it plays: with the Escape that ends it, added a page's time after the last key
// when the list has none.
std::vector<TimedKey> key_list_ending(std::vector<TimedKey> keys);

// Gives the list's keys once their time has come, one a frame, on the tour's clock.
class TimedKeys final : public KeySource {
public:
    explicit TimedKeys(std::vector<TimedKey> keys) : keys_(std::move(keys)) {}
    bool next_key(int* code) override;

private:
    std::vector<TimedKey> keys_;
    size_t next_ = 0;
    TourClock clock_;
};
