// e2e_expect song: where a song begins in a recording of the viewer's sound output. The
// reference is the song's beginning as the music layer renders it from the archive's module;
// the check is that the recording plays it from one of the audio device's buffer edges.
#include "tests/e2e/expect.h"

#include "platform/fmod.h"
#include "resources/resource_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* SONGS[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                  "sekrit.dat"};
constexpr int DEVICE_FRAMES = 1024;     // the viewer's audio buffer: songs start on its edges
constexpr int REFERENCE_FRAMES = 16384; // how much of a song's beginning must match
constexpr int SAMPLE_TOLERANCE = 4;     // rendering the same module again may differ this much
// A song played again after it was stopped midway starts while the voices it was cut off in
// fade out (libopenmpt ramps them down so that they do not click): up to about 600 frames
// differ by a few dozen. The first device buffer of a start is therefore not compared; the
// rest of the reference still pins the start to one buffer edge.
constexpr int SETTLE_FRAMES = DEVICE_FRAMES;

// The first REFERENCE_FRAMES frames of song number (1-3) as the music layer renders them;
// empty when the song cannot be loaded.
std::vector<int16_t> song_beginning(int number) {
    int32_t length = 0;
    ByteBuffer bytes = file_load(SONGS[number - 1], &length);
    if (!bytes)
        return {};
    FMUSIC_MODULE* song = FMUSIC_LoadSongMemory(bytes.get(), length);
    if (!song || !FMUSIC_PlaySong(song))
        return {};
    std::vector<int16_t> samples(2 * REFERENCE_FRAMES);
    fmod_openmpt_backend().mix(samples.data(), REFERENCE_FRAMES);
    FMUSIC_FreeSong(song);
    return samples;
}

bool audible(const std::vector<int16_t>& samples) {
    long loud = 0;
    for (int16_t s : samples)
        loud += std::abs(s) > 256;
    return loud * 20 > static_cast<long>(samples.size()); // over 5 % clearly above silence
}

bool matches_at(const std::vector<int16_t>& recording, size_t at,
                const std::vector<int16_t>& reference) {
    if (at + reference.size() > recording.size())
        return false;
    for (size_t i = 2 * SETTLE_FRAMES; i < reference.size(); ++i)
        if (std::abs(recording[at + i] - reference[i]) > SAMPLE_TOLERANCE)
            return false;
    return true;
}

// Whether samples first to at (exclusive) are silent; otherwise says where sound comes first.
bool quiet_up_to(const std::vector<int16_t>& recording, size_t first, size_t at, int number) {
    const auto begin = recording.begin() + static_cast<long>(first);
    const auto end = recording.begin() + static_cast<long>(at);
    const auto sound = std::find_if(begin, end, [](int16_t s) { return s != 0; });
    if (sound == end)
        return true;
    std::printf("song %d begins at byte %ld, but sound comes before it at byte %ld\n", number,
                static_cast<long>(at * sizeof(int16_t)),
                static_cast<long>((sound - recording.begin()) * sizeof(int16_t)));
    return false;
}

} // namespace

int expect_song_command(int argc, char** argv) {
    if (argc < 6)
        return EXPECT_USAGE;
    const char* archive = argv[2];
    const char* recording_path = argv[3];
    const long from = std::atol(argv[4]);
    const int number = std::atoi(argv[5]);
    const bool quiet_before = argc > 6 && std::strcmp(argv[6], "--quiet-before") == 0;
    if (number < 1 || number > 3 || from < 0 || !expect_open_archive(archive))
        return EXPECT_USAGE;
    const std::vector<int16_t> reference = song_beginning(number);
    if (!audible(reference)) {
        std::fprintf(stderr, "e2e_expect: song %d does not render audibly\n", number);
        return EXPECT_ERROR;
    }
    std::vector<int16_t> recording;
    if (!expect_read_samples(recording_path, &recording)) {
        std::fprintf(stderr, "e2e_expect: cannot read %s\n", recording_path);
        return EXPECT_ERROR;
    }
    // A song starts on the edge of a device buffer, the first one after the key.
    const size_t step = 2 * DEVICE_FRAMES;
    const size_t first = static_cast<size_t>(from) / sizeof(int16_t) / step * step;
    for (size_t at = first; at + reference.size() <= recording.size(); at += step) {
        if (!matches_at(recording, at, reference))
            continue;
        if (quiet_before && !quiet_up_to(recording, first, at, number))
            return EXPECT_MISMATCH;
        std::printf("%ld\n", static_cast<long>(at * sizeof(int16_t)));
        return EXPECT_MATCH;
    }
    std::printf("song %d does not begin in bytes %ld-%zu of the recording\n", number, from,
                recording.size() * sizeof(int16_t));
    return EXPECT_MISMATCH;
}
