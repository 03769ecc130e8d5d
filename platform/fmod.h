// The sound library's layer: module songs played in the background, with the calls of the
// music library the viewer was written against. The song table that uses it is app/songs.h.
// Every call is safe in any state: a null handle, a closed or missing sound device, twice.
#pragma once

#include <cstdint>
#include <memory>

struct FMUSIC_MODULE;

// Opens audio output at the mixing rate (stereo, 16-bit). Fails quietly without a device;
// the other calls then work without sound.
bool FSOUND_Init(int mixrate, int max_software_channels, unsigned int flags);
void FSOUND_Close();
// Decodes a module from memory; null when the bytes are not a module. The bytes are not
// kept after the call returns.
FMUSIC_MODULE* FMUSIC_LoadSongMemory(void* data, int length);
// Plays from the beginning, looping forever. One song sounds at a time: playing another
// replaces it. False for a handle that is not a loaded song.
bool FMUSIC_PlaySong(FMUSIC_MODULE* song);
// Silences whatever plays; the songs stay loaded.
bool FMUSIC_StopAllSongs();
// Releases a loaded song (stopping it first); false for a handle that is not a loaded song,
// so freeing twice is harmless.
bool FMUSIC_FreeSong(FMUSIC_MODULE* song);

// The backend behind the calls above. The default decodes with libopenmpt and plays
// through SDL audio; a video installs one that hands its samples to the encoder, tests a
// recording one.
class FmodBackend {
public:
    virtual ~FmodBackend() = default;
    virtual bool init(int mixrate, int channels, unsigned int flags) = 0;
    virtual void close() = 0;
    virtual FMUSIC_MODULE* load_song_memory(void* data, int length) = 0;
    virtual bool play_song(FMUSIC_MODULE* song) = 0;
    virtual bool stop_all_songs() = 0;
    virtual bool free_song(FMUSIC_MODULE* song) = 0;
};

// A backend over libopenmpt, which renders the playing song on request.
class FmodSamples : public FmodBackend {
public:
    // Mixes the next frames of the playing song into out, interleaved stereo 16-bit at the
    // backend's rate; silence when nothing plays, nothing at all for a null out or no frames.
    virtual void mix(int16_t* out, int frames) = 0;
};

// Replaces the backend; null restores the real one. The caller keeps ownership.
void fmod_set_backend(FmodBackend* backend);
// The real backend, whichever one is installed: it plays through the sound device at the rate
// FSOUND_Init gives, the device's thread calling mix() for every buffer it outputs.
FmodSamples& fmod_openmpt_backend();
// A backend without a device, for whoever takes its samples (a video's sound track): it
// renders at rate Hz (8000-192000) whatever rate FSOUND_Init names, and without dither, so the
// same calls give the same samples every time. Null for a rate out of that range.
std::unique_ptr<FmodSamples> fmod_make_samples(int rate);
