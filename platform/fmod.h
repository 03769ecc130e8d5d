// The sound library's layer: module songs played in the background, with the calls of the
// music library the viewer was written against. The song table that uses it is app/songs.h.
// Every call is safe in any state: a null handle, a closed or missing sound device, twice.
#pragma once

#include <cstdint>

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
// through SDL audio; tests install a recording one.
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

// Replaces the backend (tests); null restores the real one. The caller keeps ownership.
void fmod_set_backend(FmodBackend* backend);
// The real backend, whichever one is installed.
FmodBackend& fmod_openmpt_backend();
// Mixes the next frames of the real backend's playing song into out, interleaved stereo
// 16-bit at the mixing rate; silence when nothing plays. The audio device's thread calls it
// for every buffer it outputs; tests call it to hear what plays.
void fmod_mix(int16_t* out, int frames);
