// A music backend for tests: records every call in order as a short text and plays nothing.
// Loads are numbered from 1 in the order they arrive; load k gives the handle k, unless the
// test refused it.
#pragma once

#include "platform/fmod.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Installs itself while it lives and restores the real backend when it goes.
// Recorded texts: "init 44100 32 0", "close", "load <k> <length>", "play <k>", "stopall",
// "free <k>"; a handle the backend never gave out reads as "play ?", "free ?"; null as 0.
class RecordingFmod final : public FmodBackend {
public:
    RecordingFmod();
    ~RecordingFmod() override;
    RecordingFmod(const RecordingFmod&) = delete;
    RecordingFmod& operator=(const RecordingFmod&) = delete;

    // Load number k (1-based, counted over this backend's life) gives null.
    void refuse_load(int k) { refused.insert(k); }
    // Forgets the calls recorded so far; the load count goes on.
    void clear() { calls.clear(); }
    // The handle load k gave (whether or not it was refused: the value it would be).
    static FMUSIC_MODULE* handle(int k);

    std::vector<std::string> calls;           // every call, oldest first
    std::vector<std::vector<uint8_t>> loaded; // the bytes of every load, in order
    std::vector<const void*> loaded_from;     // the address each load was given

    bool init(int mixrate, int channels, unsigned int flags) override;
    void close() override;
    FMUSIC_MODULE* load_song_memory(void* data, int length) override;
    bool play_song(FMUSIC_MODULE* song) override;
    bool stop_all_songs() override;
    bool free_song(FMUSIC_MODULE* song) override;

private:
    std::string name(const FMUSIC_MODULE* song) const;

    std::set<int> refused;
    int loads = 0;
};
