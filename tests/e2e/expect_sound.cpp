// e2e_expect sound: a video's sound track against libopenmpt's own rendering of the song, at the
// video's 48 kHz, without the music layer in between.
#include "tests/e2e/expect.h"

#include "resources/resource_loader.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* SONGS[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                  "sekrit.dat"};
constexpr int RATE = 48000;

// frames of song number (1-3) from its beginning, interleaved stereo; empty when the archive
// cannot give it or libopenmpt refuses it.
std::vector<int16_t> rendering(int number, size_t frames) {
    // The archive must already be open, which expect_sound_command sees to before it calls this.
    int32_t length = 0;
    ByteBuffer bytes = file_load(SONGS[number - 1], &length);
    if (!bytes)
        return {};
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.get(), static_cast<size_t>(length), openmpt_log_func_silent, nullptr,
        openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return {};
    // Repeats without end, so a track longer than one pass through the song still gets a
    // full-length reference.
    openmpt_module_set_repeat_count(module, -1);
    // Dither would add noise to the samples, and the caller compares them for equality.
    openmpt_module_ctl_set_integer(module, "dither", 0);
    std::vector<int16_t> samples(2 * frames);
    size_t done = 0;
    // A read may give fewer frames than asked for, so each one continues where the last stopped,
    // two samples per frame. Zero frames ends the loop.
    while (done < frames) {
        const size_t got =
            openmpt_module_read_interleaved_stereo(module, RATE, frames - done, &samples[2 * done]);
        if (got == 0)
            break;
        done += got;
    }
    openmpt_module_destroy(module);
    // Cut to what was rendered, so that the caller can tell a short rendering by its size.
    samples.resize(2 * done);
    return samples;
}

} // namespace

// Arguments from argv[2]: archive, sound track, song number, the frame the song begins at and,
// optionally, the frame it ends at.
int expect_sound_command(int argc, char** argv) {
    if (argc != 6 && argc != 7)
        return EXPECT_USAGE;
    const int number = std::atoi(argv[4]);
    const long from = std::atol(argv[5]);
    const long until = argc == 7 ? std::atol(argv[6]) : -1;
    // The archive is opened last, once the numbers are known to be usable.
    if (number < 1 || number > 3 || from < 0 || (argc == 7 && until <= from) ||
        !expect_open_archive(argv[2]))
        return EXPECT_USAGE;
    std::vector<int16_t> track;
    if (!expect_read_samples(argv[3], &track)) {
        std::fprintf(stderr, "e2e_expect: cannot read %s\n", argv[3]);
        return EXPECT_ERROR;
    }
    // Frames to interleaved samples: a song from frame 100 has 200 silent samples before it.
    const size_t silent = 2 * static_cast<size_t>(from);
    if (track.size() <= silent) {
        std::printf("the sound track holds %zu frames, no more than the %ld silent ones\n",
                    track.size() / 2, from);
        return EXPECT_MISMATCH;
    }
    for (size_t i = 0; i < silent; ++i)
        if (track[i] != 0) {
            std::printf("sound at frame %zu, before the song begins at frame %ld\n", i / 2, from);
            return EXPECT_MISMATCH;
        }
    size_t end = track.size();
    if (until >= 0) {
        // An end past the track changes nothing. As until is greater than from, end stays above
        // silent and the subtraction below cannot wrap.
        end = std::min(end, 2 * static_cast<size_t>(until));
        for (size_t i = end; i < track.size(); ++i)
            if (track[i] != 0) {
                std::printf("sound at frame %zu, after the song ends at frame %ld\n", i / 2, until);
                return EXPECT_MISMATCH;
            }
    }
    track.resize(end);
    const std::vector<int16_t> song = rendering(number, (track.size() - silent) / 2);
    // At least one sample is wanted here, so the empty result of a failed load is caught too.
    if (song.size() != track.size() - silent) {
        std::fprintf(stderr, "e2e_expect: song %d does not render\n", number);
        return EXPECT_ERROR;
    }
    // No tolerance: one differing sample fails. The frame reported counts from the song's
    // beginning, not the track's.
    for (size_t i = 0; i < song.size(); ++i)
        if (track[silent + i] != song[i]) {
            std::printf("frame %zu of the song differs: %d in the track, %d rendered\n", i / 2,
                        track[silent + i], song[i]);
            return EXPECT_MISMATCH;
        }
    std::printf("match: song %d from frame %ld, %zu frames\n", number, from, song.size() / 2);
    return EXPECT_MATCH;
}
