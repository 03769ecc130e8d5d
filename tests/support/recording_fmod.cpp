/*
 * Turns each music call into a line of text and plays nothing. Load numbers double as handles, so
 * a later play or free can be traced to its load by the number in its text. Refused loads use up a
 * number too, which keeps the numbering independent of failures.
 */
#include "tests/support/recording_fmod.h"

RecordingFmod::RecordingFmod() {
    fmod_set_backend(this);
}

RecordingFmod::~RecordingFmod() {
    fmod_set_backend(nullptr);
}

FMUSIC_MODULE* RecordingFmod::handle(int k) {
    // An opaque token, never dereferenced.
    return reinterpret_cast<FMUSIC_MODULE*>(static_cast<uintptr_t>(k));
}

// With two loads, the second refused, handle 1 reads "1", while 2 and 3 both read "?" because
// neither was given out.
std::string RecordingFmod::name(const FMUSIC_MODULE* song) const {
    auto k = reinterpret_cast<uintptr_t>(song);
    if (k == 0)
        return "0";
    if (k > static_cast<uintptr_t>(loads) || refused.count(static_cast<int>(k)))
        return "?";
    return std::to_string(k);
}

bool RecordingFmod::init(int mixrate, int channels, unsigned int flags) {
    calls.push_back("init " + std::to_string(mixrate) + " " + std::to_string(channels) + " " +
                    std::to_string(flags));
    return true;
}

void RecordingFmod::close() {
    calls.push_back("close");
}

FMUSIC_MODULE* RecordingFmod::load_song_memory(void* data, int length) {
    int k = ++loads;
    calls.push_back("load " + std::to_string(k) + " " + std::to_string(length));
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, so tests can look at them after the caller has freed its buffer. Null data
    // or a length below 1 adds an empty entry, which keeps load k at position k - 1.
    loaded.emplace_back(bytes, bytes + (data && length > 0 ? length : 0));
    loaded_from.push_back(data);
    return refused.count(k) ? nullptr : handle(k);
}

// Only null fails; an unknown handle is reported through its "?" in the text, not through the
// result.
bool RecordingFmod::play_song(FMUSIC_MODULE* song) {
    calls.push_back("play " + name(song));
    return song != nullptr;
}

bool RecordingFmod::stop_all_songs() {
    calls.push_back("stopall");
    return true;
}

bool RecordingFmod::free_song(FMUSIC_MODULE* song) {
    calls.push_back("free " + name(song));
    return song != nullptr;
}
