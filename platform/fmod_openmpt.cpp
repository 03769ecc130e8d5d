// The real music backend: libopenmpt decodes and renders the modules, SDL2 audio outputs them.
// The song list lives on the caller's thread; the audio thread only reads the playing song,
// and every change to what it reads is made under the audio device's lock.
#include "platform/fmod.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

struct FMUSIC_MODULE {
    openmpt_module* module;
};

namespace {

constexpr int MUSIC_DEFAULT_RATE = 44100;
constexpr int MUSIC_MIN_RATE = 8000; // the range libopenmpt renders at
constexpr int MUSIC_MAX_RATE = 192000;
constexpr Uint16 MUSIC_DEVICE_FRAMES = 1024; // about 23 ms at 44100 Hz

struct ModuleFree {
    void operator()(FMUSIC_MODULE* song) const {
        openmpt_module_destroy(song->module);
        delete song;
    }
};
using SongPtr = std::unique_ptr<FMUSIC_MODULE, ModuleFree>;

// Holds the audio device's lock for a scope; no device, no lock (nothing else runs then).
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_)
            SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_)
            SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

class OpenmptBackend final : public FmodBackend {
public:
    ~OpenmptBackend() override {
        close();
        songs.clear();
    }

    bool init(int mixrate, int, unsigned int) override {
        if (device)
            return true;
        if (mixrate < MUSIC_MIN_RATE || mixrate > MUSIC_MAX_RATE)
            return false;
        rate = mixrate;
        if (!audio_started) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                return false;
            audio_started = true;
        }
        device = open_device();
        if (!device) {
            shut_audio();
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void close() override {
        if (device)
            SDL_CloseAudioDevice(device); // waits for the audio thread to end
        device = 0;
        playing = nullptr;
        shut_audio();
    }

    FMUSIC_MODULE* load_song_memory(void* data, int length) override {
        if (!data || length <= 0)
            return nullptr;
        openmpt_module* module = openmpt_module_create_from_memory2(
            data, static_cast<size_t>(length), openmpt_log_func_silent, nullptr,
            openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
        if (!module)
            return nullptr;
        openmpt_module_set_repeat_count(module, -1);
        songs.emplace_back(new FMUSIC_MODULE{module});
        return songs.back().get();
    }

    bool play_song(FMUSIC_MODULE* song) override {
        if (find_song(song) == songs.end())
            return false;
        DeviceLock lock(device);
        openmpt_module_set_position_seconds(song->module, 0.0);
        playing = song;
        return true;
    }

    bool stop_all_songs() override {
        DeviceLock lock(device);
        playing = nullptr;
        return true;
    }

    bool free_song(FMUSIC_MODULE* song) override {
        auto at = find_song(song);
        if (at == songs.end())
            return false;
        {
            DeviceLock lock(device);
            if (playing == song)
                playing = nullptr;
        }
        songs.erase(at);
        return true;
    }

    // Caller holds the device's lock (or no device is open).
    void mix_locked(int16_t* out, int frames) {
        int done = 0;
        while (playing && done < frames) {
            size_t got = openmpt_module_read_interleaved_stereo(
                playing->module, rate, static_cast<size_t>(frames - done), out + 2 * done);
            if (got == 0)
                break; // cannot happen while it loops, but never spin on it
            done += static_cast<int>(got);
        }
        std::memset(out + 2 * done, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames - done));
    }

    void mix(int16_t* out, int frames) {
        if (!out || frames <= 0)
            return;
        DeviceLock lock(device);
        mix_locked(out, frames);
    }

private:
    static void SDLCALL audio_callback(void* self, Uint8* stream, int bytes) {
        static_cast<OpenmptBackend*>(self)->mix_locked(
            reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(2 * sizeof(int16_t)));
    }

    // 0 when there is no device to play on; SDL converts if the device wants another format.
    SDL_AudioDeviceID open_device() {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = MUSIC_DEVICE_FRAMES;
        want.callback = audio_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }

    void shut_audio() {
        if (audio_started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_started = false;
    }

    // songs.end() for null and for anything not loaded here (never dereferenced).
    std::vector<SongPtr>::iterator find_song(const FMUSIC_MODULE* song) {
        if (!song)
            return songs.end();
        return std::find_if(songs.begin(), songs.end(),
                            [song](const SongPtr& s) { return s.get() == song; });
    }

    std::vector<SongPtr> songs;       // every loaded song, freed by free_song
    FMUSIC_MODULE* playing = nullptr; // read by the audio thread
    SDL_AudioDeviceID device = 0;     // 0 while closed or without a device
    int rate = MUSIC_DEFAULT_RATE;    // mixing rate in Hz
    bool audio_started = false;       // SDL's audio subsystem is ours to quit
};

OpenmptBackend& real_backend() {
    static OpenmptBackend backend;
    return backend;
}

} // namespace

FmodBackend& fmod_openmpt_backend() {
    return real_backend();
}

void fmod_mix(int16_t* out, int frames) {
    real_backend().mix(out, frames);
}
