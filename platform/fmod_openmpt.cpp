// The real music backends: libopenmpt decodes and renders the modules; SDL2 audio outputs them,
// or whoever owns a backend without a device takes the samples. The song list lives on the
// caller's thread; the audio thread only reads the playing song, and every change to what it
// reads is made under the audio device's lock.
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

bool renderable_rate(int rate) {
    return rate >= MUSIC_MIN_RATE && rate <= MUSIC_MAX_RATE;
}

struct ModuleFree {
    void operator()(FMUSIC_MODULE* song) const {
        openmpt_module_destroy(song->module);
        delete song;
    }
};
using SongPtr = std::unique_ptr<FMUSIC_MODULE, ModuleFree>;

// The loaded songs and the one that plays, rendered at a rate. What the backends share; the
// device backend guards it with the device's lock.
class SongPlayer {
public:
    explicit SongPlayer(bool dither) : dither_(dither) {}

    FMUSIC_MODULE* load(void* data, int length) {
        if (!data || length <= 0)
            return nullptr;
        openmpt_module* module = openmpt_module_create_from_memory2(
            data, static_cast<size_t>(length), openmpt_log_func_silent, nullptr,
            openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
        if (!module)
            return nullptr;
        openmpt_module_set_repeat_count(module, -1);
        if (!dither_) // libopenmpt's dither draws on a random seed
            openmpt_module_ctl_set_integer(module, "dither", 0);
        songs.emplace_back(new FMUSIC_MODULE{module});
        return songs.back().get();
    }

    bool holds(const FMUSIC_MODULE* song) const { return find(song) != songs.end(); }

    void play(FMUSIC_MODULE* song) {
        openmpt_module_set_position_seconds(song->module, 0.0);
        playing = song;
    }

    void stop() { playing = nullptr; }

    // Stops the song if it plays; the caller frees it afterwards with forget().
    void stop_if_playing(const FMUSIC_MODULE* song) {
        if (playing == song)
            playing = nullptr;
    }

    void forget(const FMUSIC_MODULE* song) { songs.erase(find(song)); }

    void free_all() {
        playing = nullptr;
        songs.clear();
    }

    void mix(int16_t* out, int frames) {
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

    int rate = MUSIC_DEFAULT_RATE; // Hz

private:
    // songs.end() for null and for anything not loaded here (never dereferenced).
    std::vector<SongPtr>::const_iterator find(const FMUSIC_MODULE* song) const {
        if (!song)
            return songs.end();
        return std::find_if(songs.begin(), songs.end(),
                            [song](const SongPtr& s) { return s.get() == song; });
    }

    std::vector<SongPtr> songs;       // every loaded song, freed by forget
    FMUSIC_MODULE* playing = nullptr; // read by the audio thread, if there is one
    bool dither_;                     // libopenmpt's default dither on 16-bit output
};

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

// The song calls of both backends, each change to what plays made under the device's lock
// when there is a device.
class PlayerBackend : public FmodSamples {
public:
    explicit PlayerBackend(bool dither) : player(dither) {}
    ~PlayerBackend() override { player.free_all(); }

    FMUSIC_MODULE* load_song_memory(void* data, int length) override {
        return player.load(data, length);
    }

    bool play_song(FMUSIC_MODULE* song) override {
        if (!player.holds(song))
            return false;
        DeviceLock lock(device);
        player.play(song);
        return true;
    }

    bool stop_all_songs() override {
        DeviceLock lock(device);
        player.stop();
        return true;
    }

    bool free_song(FMUSIC_MODULE* song) override {
        if (!player.holds(song))
            return false;
        {
            DeviceLock lock(device);
            player.stop_if_playing(song);
        }
        player.forget(song);
        return true;
    }

    void mix(int16_t* out, int frames) override {
        if (!out || frames <= 0)
            return;
        DeviceLock lock(device);
        player.mix(out, frames);
    }

protected:
    SongPlayer player;
    SDL_AudioDeviceID device = 0; // 0 while closed or without a device
};

// Plays through SDL audio; the device's thread pulls the samples.
class DeviceBackend final : public PlayerBackend {
public:
    DeviceBackend() : PlayerBackend(true) {}
    ~DeviceBackend() override { close(); }

    bool init(int mixrate, int, unsigned int) override {
        if (device)
            return true;
        if (!renderable_rate(mixrate))
            return false;
        player.rate = mixrate;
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
        player.stop();
        shut_audio();
    }

private:
    static void SDLCALL audio_callback(void* self, Uint8* stream, int bytes) {
        // The device's lock is held while SDL calls back.
        static_cast<DeviceBackend*>(self)->player.mix(
            reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(2 * sizeof(int16_t)));
    }

    // 0 when there is no device to play on; SDL converts if the device wants another format.
    SDL_AudioDeviceID open_device() {
        SDL_AudioSpec want{};
        want.freq = player.rate;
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

    bool audio_started = false; // SDL's audio subsystem is ours to quit
};

// No device: the owner pulls every sample on its own thread. Closing stops the music, as
// closing the device does.
class SampleBackend final : public PlayerBackend {
public:
    explicit SampleBackend(int rate) : PlayerBackend(false) { player.rate = rate; }

    bool init(int, int, unsigned int) override { return true; }
    void close() override { player.stop(); }
};

} // namespace

FmodSamples& fmod_openmpt_backend() {
    static DeviceBackend backend;
    return backend;
}

std::unique_ptr<FmodSamples> fmod_make_samples(int rate) {
    if (!renderable_rate(rate))
        return nullptr;
    return std::make_unique<SampleBackend>(rate);
}
