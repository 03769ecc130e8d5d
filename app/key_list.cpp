// Reading a timed key list and giving its keys when they are due.
#include "app/key_list.h"

#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/file_io.h"
#include "platform/start_message.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName KEY_NAMES[] = {
    {"enter", KEY_ENTER}, {"escape", KEY_ESCAPE}, {"tab", KEY_TAB},   {"left", KEY_LEFT},
    {"up", KEY_UP},       {"right", KEY_RIGHT},   {"down", KEY_DOWN}, {"f1", KEY_F1},
    {"1", KEY_1},         {"2", KEY_2},
};

// The code of a key's name, letter case ignored; 0 for a name the viewer does not know.
int key_code(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyName& key : KEY_NAMES)
        if (name == key.name)
            return key.code;
    return 0;
}

// A word of the list as its refusal quotes it, cut short where it runs on.
std::string shown(const std::string& word) {
    return start_message_quoted(word.substr(0, 40));
}

// One line's key, if it has one; false with the reason.
bool parse_line(std::string line, int64_t after, bool* has_key, TimedKey* key, std::string* why) {
    *has_key = false;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string time, name, extra;
    if (!(words >> time))
        return true; // blank
    if (!(words >> name)) {
        *why = "a time without a key";
        return false;
    }
    if (words >> extra) {
        *why = "more than a time and a key: " + shown(extra);
        return false;
    }
    if (!tour_parse_seconds(time, &key->ms)) {
        *why = shown(time) + " is not a number of seconds";
        return false;
    }
    if (key->ms < after) {
        *why = "the time " + shown(time) + " is before the line above";
        return false;
    }
    key->code = key_code(name);
    if (key->code == 0) {
        *why = "unknown key " + shown(name) +
               " (Enter, Escape, Tab, Left, Up, Right, Down, F1, 1 or 2)";
        return false;
    }
    *has_key = true;
    return true;
}

} // namespace

bool key_list_parse(const std::string& text, std::vector<TimedKey>* keys, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    keys->clear();
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool has_key = false;
        TimedKey key{};
        std::string why;
        const int64_t after = keys->empty() ? 0 : keys->back().ms;
        if (!parse_line(line, after, &has_key, &key, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (!has_key)
            continue;
        if (!keys->empty() && keys->back().code == KEY_ESCAPE) {
            *error =
                "line " + std::to_string(number) + ": a key after Escape, which ends the video";
            return false;
        }
        keys->push_back(key);
    }
    if (keys->empty()) {
        *error = "holds no keys";
        return false;
    }
    return true;
}

// The whole of the regular file at path in *text; false with the reason in *error. A pipe or
// a device is refused, and so is a file past KEY_LIST_MAX_BYTES, so that a list such as
// /dev/zero can neither wait nor grow without end.
static bool key_list_file_text(const std::string& path, std::string* text, std::string* error) {
    FILE* file = file_open_regular(path.c_str());
    if (!file) {
        *error = "cannot be read";
        return false;
    }
    const int64_t size = file_size(file);
    bool read = size >= 0 && size <= KEY_LIST_MAX_BYTES;
    if (read) {
        text->resize(static_cast<size_t>(size));
        std::rewind(file);
        read = std::fread(text->data(), 1, text->size(), file) == text->size();
    }
    std::fclose(file);
    if (!read)
        *error = size > KEY_LIST_MAX_BYTES ? "is larger than the 1 MiB a key list may hold"
                                           : "cannot be read";
    return read;
}

bool key_list_read(const std::string& path, std::vector<TimedKey>* keys, std::string* error) {
    std::string text;
    return key_list_file_text(path, &text, error) && key_list_parse(text, keys, error);
}

std::vector<TimedKey> key_list_ending(std::vector<TimedKey> keys) {
    if (keys.empty() || keys.back().code != KEY_ESCAPE)
        keys.push_back({(keys.empty() ? 0 : keys.back().ms) + TOUR_PAGE_MS, KEY_ESCAPE});
    return keys;
}

bool TimedKeys::next_key(int* code) {
    if (next_ >= keys_.size() || clock_.ms() < keys_[next_].ms)
        return false;
    *code = keys_[next_++].code;
    return true;
}
