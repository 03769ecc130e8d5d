// The real music layer: libopenmpt decoding modules made here, mixed through the layer's own
// mixing function and through SDL's dummy and disk audio drivers.
#include "platform/fmod.h"
#include "tests/support/test_support.h"
#include "tools/xm/xm_writer.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frame counts in the tests are fractions or multiples of this rate: RATE / 2 is 22050 stereo
// frames, half a second.
constexpr int RATE = 44100;

// One channel playing a looped square wave at C-4 on every 4th row of a 16-row pattern.
std::vector<uint8_t> square_module() {
    XmModule module;
    module.name = "music test";
    module.channels = 2;
    XmInstrument instrument;
    instrument.name = "square";
    // One period is 16 high values and 16 low ones. 100 * 256 is 25600, which fits 16 bits and has
    // a zero low byte.
    for (int i = 0; i < 32; i++)
        instrument.sample.pcm.push_back(i < 16 ? 100 * 256 : -100 * 256); // 8-bit levels
    // The loop takes in all 32 values, so a note holds until the next one. Unlooped, it would end
    // after a single period and leave most of the pattern silent.
    instrument.sample.loop_length = 32;
    module.instruments.push_back(instrument);
    XmPattern pattern;
    pattern.rows = 16;
    // Cells lie row by row, one per channel: channel 0 of row 4 is cell 8. The second channel's
    // cells stay at their defaults.
    pattern.cells.resize(16 * 2);
    for (int row = 0; row < 16; row += 4) {
        pattern.cells[row * 2].note = 49; // C-4
        // XM counts instruments from 1, with 0 for none, so this is instruments[0].
        pattern.cells[row * 2].instrument = 1;
    }
    module.patterns.push_back(pattern);
    module.order = {0};
    return xm_encode(module);
}

// Interleaved stereo frames pulled through the layer's mixer.
std::vector<int16_t> mix(int frames) {
    // The fill is not zero, so a mixer that left the buffer untouched would fail the checks for
    // silence. Each frame takes two samples, left and right.
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0x5555);
    fmod_openmpt_backend().mix(out.data(), frames);
    return out;
}

// Silence means exact zeros, so even the faintest dither counts as sound. An empty vector passes
// as silent.
bool silent(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
        if (s != 0)
            return false;
    return true;
}

// Runs fn with standard output and standard error captured; returns all they received.
template <class Fn> std::string printed_by(Fn fn) {
    // The streams are captured apart and joined afterwards, output before errors, whatever order
    // they were written in. An EXPECT failing inside fn prints into the captured text too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

// Each test starts with a freshly encoded module and ends with its songs freed and the device
// closed, in that order. Songs have to come from load() to be freed here; it records a null result
// as well, which FMUSIC_FreeSong answers with false.
class MusicLayer : public testing::Test {
protected:
    void SetUp() override {
        use_headless_sdl();
        module = square_module();
    }
    void TearDown() override {
        for (FMUSIC_MODULE* song : songs)
            FMUSIC_FreeSong(song);
        FSOUND_Close();
    }
    FMUSIC_MODULE* load(std::vector<uint8_t>& bytes) {
        FMUSIC_MODULE* song = FMUSIC_LoadSongMemory(bytes.data(), static_cast<int>(bytes.size()));
        songs.push_back(song);
        return song;
    }

    // Being a member, the module outlives the songs loaded from its storage, as TearDown frees
    // them first.
    std::vector<uint8_t> module;
    std::vector<FMUSIC_MODULE*> songs;
};

TEST_F(MusicLayer, PlaysAModuleAndStopsToSilence) {
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    FMUSIC_MODULE* song = load(module);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(silent(mix(4096))) << "loaded but not started";

    ASSERT_TRUE(FMUSIC_PlaySong(song));
    // The dummy device may be pulling from the song at the same time, so this asks only whether
    // there is sound, not which samples arrive.
    EXPECT_FALSE(silent(mix(4096)));

    ASSERT_TRUE(FMUSIC_StopAllSongs());
    EXPECT_TRUE(silent(mix(4096)));
}

TEST_F(MusicLayer, PlayStartsFromTheBeginningEveryTime) {
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    FMUSIC_MODULE* song = load(module);
    ASSERT_NE(song, nullptr);
    // The dummy device pulls from the same song on its own thread; close it so that every
    // frame comes here and the two renderings can be compared sample for sample.
    FSOUND_Close();

    ASSERT_TRUE(FMUSIC_PlaySong(song));
    std::vector<int16_t> first = mix(RATE / 2);
    // Moves the position on before the restart. 1/2 s and 1/3 s make 0.833 s, about 0.065 s into
    // the song's second pass, so a play that merely carried on would not match the first
    // rendering.
    mix(RATE / 3);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    std::vector<int16_t> again = mix(RATE / 2);
    ASSERT_FALSE(silent(first));
    // The same waveform, up to the dither libopenmpt adds to 16-bit output.
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_LE(std::abs(again[i] - first[i]), 2) << "sample " << i;
}

TEST_F(MusicLayer, LoopsPastTheEndOfTheSong) {
    // There is no FSOUND_Init here: loading, playing and mixing work without a device, and every
    // frame is pulled by the test itself.
    FMUSIC_MODULE* song = load(module);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    // 16 rows at speed 6 and 125 BPM last 0.768 s; four seconds later it still plays.
    mix(4 * RATE);
    // Five passes take 3.84 s, so this quarter second begins about 0.16 s into the sixth.
    EXPECT_FALSE(silent(mix(RATE / 4)));
}

TEST_F(MusicLayer, RefusedBytesGiveNullAndPrintNothing) {
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    std::vector<uint8_t> garbage(3000);
    // The cast keeps the value modulo 256: i = 7 gives 270, stored as 14. As 37 is odd, every 256
    // bytes run through all byte values, the same on each run.
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    // The cut keeps the XM signature but loses the patterns and the sample, so recognising the
    // format is not enough to accept the bytes.
    std::vector<uint8_t> truncated(module.begin(), module.begin() + 80);
    // Only the beginning of the XM signature, ending before the signature itself does.
    std::vector<uint8_t> text = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd'};

    std::string printed = printed_by([&] {
        EXPECT_EQ(load(garbage), nullptr);
        EXPECT_EQ(load(truncated), nullptr);
        EXPECT_EQ(load(text), nullptr);
        // The pointer and the length are refused separately: here the length is plausible and the
        // pointer null, while the next two calls pair a real pointer with a length of zero and a
        // negative one.
        EXPECT_EQ(FMUSIC_LoadSongMemory(nullptr, 100), nullptr);
        EXPECT_EQ(FMUSIC_LoadSongMemory(garbage.data(), 0), nullptr);
        EXPECT_EQ(FMUSIC_LoadSongMemory(garbage.data(), -5), nullptr);
    });
    EXPECT_EQ(printed, "");
}

TEST_F(MusicLayer, EveryCallIsSafeInAnyState) {
    // Before any start, with null and unknown handles, twice over.
    FSOUND_Close();
    EXPECT_FALSE(FMUSIC_PlaySong(nullptr));
    EXPECT_FALSE(FMUSIC_FreeSong(nullptr));
    EXPECT_TRUE(FMUSIC_StopAllSongs());
    // A non-null address that the layer never handed out, so a check for null alone would not be
    // enough to refuse it.
    int not_a_song = 0;
    EXPECT_FALSE(FMUSIC_PlaySong(reinterpret_cast<FMUSIC_MODULE*>(&not_a_song)));
    EXPECT_FALSE(FMUSIC_FreeSong(reinterpret_cast<FMUSIC_MODULE*>(&not_a_song)));

    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    EXPECT_TRUE(FSOUND_Init(RATE, 32, 0)) << "a second start keeps the open device";
    FMUSIC_MODULE* song = load(module);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    EXPECT_TRUE(FMUSIC_FreeSong(song)) << "freeing a playing song stops it";
    EXPECT_TRUE(silent(mix(2048)));
    // Nothing is loaded between the free and these two calls, so the old address cannot belong to
    // a new song and has to count as unknown.
    EXPECT_FALSE(FMUSIC_FreeSong(song)) << "freed twice";
    EXPECT_FALSE(FMUSIC_PlaySong(song)) << "played after it was freed";
    // Drops the freed handle before the next load, which might be given the same address and would
    // then stand in the list twice.
    songs.clear();

    // After closing, songs still load and play; only the device is gone.
    FSOUND_Close();
    FSOUND_Close();
    song = load(module);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(FMUSIC_PlaySong(song));
    EXPECT_FALSE(silent(mix(4096)));
    EXPECT_TRUE(FMUSIC_StopAllSongs());
    EXPECT_TRUE(FMUSIC_StopAllSongs());
}

TEST_F(MusicLayer, ClosingStopsTheMusic) {
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    FMUSIC_MODULE* song = load(module);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    FSOUND_Close();
    EXPECT_TRUE(silent(mix(2048)));
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    // Closing forgets which song was playing. The handle stays valid, but it takes another
    // FMUSIC_PlaySong to hear it.
    EXPECT_TRUE(silent(mix(2048))) << "a new start plays nothing until asked";
    EXPECT_TRUE(FMUSIC_PlaySong(song)) << "the song outlives the device";
    EXPECT_FALSE(silent(mix(2048)));
}

TEST_F(MusicLayer, WithoutASoundDeviceItFailsQuietlyAndCarriesOn) {
    set_env("SDL_AUDIODRIVER", "no-such-driver");
    // Declared outside the lambda so that the handle can be checked once the capture has ended and
    // a failure message is visible again.
    FMUSIC_MODULE* song = nullptr;
    std::string printed = printed_by([&] {
        EXPECT_FALSE(FSOUND_Init(RATE, 32, 0));
        song = load(module);
        FMUSIC_PlaySong(song);
    });
    EXPECT_EQ(printed, "");
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(silent(mix(4096)));
    EXPECT_TRUE(FMUSIC_StopAllSongs());
    EXPECT_TRUE(silent(mix(4096)));
    EXPECT_TRUE(FMUSIC_FreeSong(song));
    songs.clear();
    FSOUND_Close();
}

TEST_F(MusicLayer, RefusesAMixingRateItCannotRender) {
    EXPECT_FALSE(FSOUND_Init(0, 32, 0));
    EXPECT_FALSE(FSOUND_Init(-44100, 32, 0));
    EXPECT_FALSE(FSOUND_Init(10'000'000, 32, 0));
    // A refused rate must not leave the layer half started: the next valid one still opens the
    // device.
    EXPECT_TRUE(FSOUND_Init(RATE, 32, 0));
}

TEST_F(MusicLayer, MixingNothingOrIntoNothingIsHarmless) {
    FMUSIC_MODULE* song = load(module);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    // A song is playing, so the mixer has sound to deliver and only its check of the arguments
    // keeps it from writing.
    fmod_openmpt_backend().mix(nullptr, 1024);
    // Room for exactly one stereo frame; the sevens show any write, silence included.
    int16_t untouched[2] = {7, 7};
    fmod_openmpt_backend().mix(untouched, 0);
    fmod_openmpt_backend().mix(untouched, -3);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 7);
}

// The bytes that SDL's disk driver has written so far.
std::vector<uint8_t> written(const std::string& path) {
    return read_file(path);
}

// Waits until the disk driver's file holds at least bytes, at most a minute.
std::vector<uint8_t> wait_for(const std::string& path, size_t bytes) {
    // The steady clock is unaffected by changes to the system time. When the minute runs out the
    // shorter contents are returned, so callers must check the size themselves.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::vector<uint8_t> out = written(path);
    while (out.size() < bytes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out = written(path);
    }
    return out;
}

// Checks from up to but not including to, clipped to the data. A range wholly past the end passes
// as silent, which is why the callers assert the size first.
bool silent_bytes(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    for (size_t i = from; i < to && i < bytes.size(); i++)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST_F(MusicLayer, TheDeviceOutputsWhatPlays) {
    TempDir dir;
    std::string output = dir.file("audio.raw");
    // SDL looks at both variables when audio starts, so they have to be set before FSOUND_Init.
    set_env("SDL_AUDIODRIVER", "disk");
    set_env("SDL_DISKAUDIOFILE", output.c_str());
    ASSERT_TRUE(FSOUND_Init(RATE, 32, 0));
    FMUSIC_MODULE* song = load(module);
    ASSERT_NE(song, nullptr);

    const size_t buffer = 1024 * 4; // one device buffer of stereo 16-bit frames
    std::vector<uint8_t> before = wait_for(output, 2 * buffer);
    ASSERT_GE(before.size(), 2 * buffer);
    EXPECT_TRUE(silent_bytes(before, 0, before.size())) << "nothing plays yet";

    ASSERT_TRUE(FMUSIC_PlaySong(song));
    // A buffer mixed before the song started may reach the file only after its size is read. With
    // 12288 bytes written, the check starts at 16384 and waits for 49152.
    size_t played_from = written(output).size() + buffer; // one buffer may be in flight
    std::vector<uint8_t> playing = wait_for(output, played_from + 8 * buffer);
    ASSERT_GE(playing.size(), played_from + 8 * buffer);
    EXPECT_FALSE(silent_bytes(playing, played_from, playing.size()));

    ASSERT_TRUE(FMUSIC_StopAllSongs());
    // The same margin as above: a buffer still holding music may be written after the stop.
    size_t stopped_from = written(output).size() + buffer;
    std::vector<uint8_t> stopped = wait_for(output, stopped_from + 4 * buffer);
    FSOUND_Close();
    ASSERT_GE(stopped.size(), stopped_from + 4 * buffer);
    EXPECT_TRUE(silent_bytes(stopped, stopped_from, stopped.size()));
    // The environment outlasts the test, so the disk driver would otherwise stay selected for
    // whatever runs next in this process.
    set_env("SDL_AUDIODRIVER", "dummy");
}

} // namespace

namespace {

// The module's first frames as libopenmpt renders them itself at rate, without dither.
std::vector<int16_t> libopenmpt_rendering(const std::vector<uint8_t>& bytes, int rate, int frames) {
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, nullptr, nullptr, nullptr);
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    if (!module)
        return {};
    // Repeats without end. The caller asks for 48000 frames at 48000 Hz, one second, but the song
    // lasts 0.768 s; played once, the rest would stay zero and differ from the layer's looping
    // output.
    openmpt_module_set_repeat_count(module, -1);
    // Dither adds noise to the samples, and the comparison with this rendering allows no
    // tolerance.
    openmpt_module_ctl_set_integer(module, "dither", 0);
    openmpt_module_read_interleaved_stereo(module, rate, static_cast<size_t>(frames), out.data());
    openmpt_module_destroy(module);
    return out;
}

// A backend without a device, installed behind the calls, pulled in pieces of one video frame.
std::vector<int16_t> pulled(FmodSamples& samples, std::vector<uint8_t>& module, int pieces) {
    fmod_set_backend(&samples);
    EXPECT_TRUE(FSOUND_Init(44100, 32, 0)) << "the rate asked for is not the rate rendered";
    FMUSIC_MODULE* song = FMUSIC_LoadSongMemory(module.data(), static_cast<int>(module.size()));
    EXPECT_TRUE(FMUSIC_PlaySong(song));
    // 800 frames at 48000 Hz are 1/60 s. Piece i starts at sample 1600 * i, so 60 pieces fill
    // 96000 samples without a gap.
    std::vector<int16_t> out(2 * 800 * static_cast<size_t>(pieces));
    for (int i = 0; i < pieces; ++i)
        samples.mix(out.data() + 2 * 800 * i, 800);
    EXPECT_TRUE(FMUSIC_FreeSong(song));
    FSOUND_Close();
    // Uninstalls the backend while it still exists: the caller owns it, and later calls must not
    // reach a destroyed object.
    fmod_set_backend(nullptr);
    return out;
}

TEST(MusicSamples, ABackendWithoutADeviceRendersLikeLibopenmptItself) {
    std::vector<uint8_t> module = square_module();
    auto first = fmod_make_samples(48000);
    // A second backend with no history of its own, so equal output cannot come from state the
    // first run left behind.
    auto second = fmod_make_samples(48000);
    ASSERT_TRUE(first && second);
    const std::vector<int16_t> heard = pulled(*first, module, 60);
    EXPECT_FALSE(silent(heard));
    // The reference is read in one call of 48000 frames and the other in 60 pieces, so equality
    // also shows that the piece boundaries leave no trace.
    EXPECT_EQ(heard, libopenmpt_rendering(module, 48000, 800 * 60));
    EXPECT_EQ(pulled(*second, module, 60), heard) << "the same calls, the same samples";
}

TEST(MusicSamples, ItStopsOnCloseAndRefusesRatesItCannotRender) {
    // One below and one above the accepted range; 8000 itself is accepted further down.
    EXPECT_EQ(fmod_make_samples(7999), nullptr);
    EXPECT_EQ(fmod_make_samples(192001), nullptr);
    std::vector<uint8_t> module = square_module();
    auto samples = fmod_make_samples(8000);
    ASSERT_NE(samples, nullptr);
    // These calls go straight to the object, with no fmod_set_backend, so nothing has to be
    // uninstalled afterwards.
    FMUSIC_MODULE* song = samples->load_song_memory(module.data(), static_cast<int>(module.size()));
    ASSERT_TRUE(samples->play_song(song));
    std::vector<int16_t> out(2 * 1000, 0x5555);
    samples->mix(out.data(), 1000);
    EXPECT_FALSE(silent(out));
    samples->close();
    // The buffer still holds the music from the mix before, so it passes only if the closed
    // backend writes zeros over it.
    samples->mix(out.data(), 1000);
    EXPECT_TRUE(silent(out));
    samples->mix(nullptr, 10);
    EXPECT_FALSE(samples->play_song(nullptr));
    // close() stops the song but does not free it: the handle is still good for one free.
    EXPECT_TRUE(samples->free_song(song));
    EXPECT_FALSE(samples->free_song(song));
}

} // namespace
