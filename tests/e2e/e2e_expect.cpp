// What the viewer must show and play, worked out independently of the viewer's own frame
// and section code, for the end-to-end scripts. The screen's places, the gallery picture's
// rectangle and the flare blend are this program's own (expect_frame, expect_rules); it
// shares only what turns the archive into input: the archive reader, the image decoders and
// the music layer that renders a module.
//
//   e2e_expect frame ARCHIVE SHOT.ppm (--band IMAGE | --picture IMAGE) [--lit N]
//              [--pulse normal|fast] [--diff OUT.ppm]
//     Composes the 800 x 600 frame from the archive's resources with the project's decoders
//     and the graphics layer's copies (background, the lit button N 0-3, the content band)
//     and compares it with a screenshot: every pixel outside the flares' rectangles must be
//     equal, and each flare's rectangle must equal the flare blended at one intensity of its
//     pulse: 153-255 in the
//     normal pulse; with "fast", some flare must show an intensity below 153, which only the
//     fast pulse reaches. Exit 0 when the screenshot shows that frame, 1 when not (with a
//     picture of the differences in OUT.ppm), 2 on a usage or resource error.
//
//   e2e_expect fit ARCHIVE SHOT.ppm (--band IMAGE | --picture IMAGE) [--lit N] [--diff OUT.ppm]
//     For a full screen of another size: the screenshot must show that frame (flares left
//     out) scaled to fit with its aspect kept, centred, with black bars around it; scaling
//     filters differ, so each frame pixel's place must show a colour within the range of the
//     pixels around it. Exit status as for frame.
//
//   e2e_expect song ARCHIVE RECORDING FROM N [--quiet-before]
//     Finds the beginning of song N (1-3) in a recording of the viewer's sound output
//     (interleaved stereo 16-bit at 44100 Hz, as SDL's disk audio driver writes it) at or
//     after byte FROM. Prints the byte offset; exit 1 when the song does not begin there. With
//     --quiet-before, everything from FROM up to that offset must be silence.
//
//   e2e_expect frame ... --at SECONDS
//     As frame, for a frame made on a video's clock: the flares blended at the intensities of
//     that time of the main loop (in the normal pulse, or the fast one with --pulse fast), and
//     every pixel must be equal.
//
//   e2e_expect sound ARCHIVE RECORDING N FROM [UNTIL]
//     A video's sound track (interleaved stereo 16-bit at 48 kHz, decoded to raw samples) must
//     be silent for its first FROM frames and then equal, sample for sample to its end (or up
//     to frame UNTIL, silence after it), song N (1-3) as libopenmpt itself renders it from the
//     archive's module at 48 kHz without dither.
//
//   e2e_expect icon OUT.rgba
//     Writes the application icon as 32 x 32 bytes red, green, blue, alpha.
#include "tests/e2e/expect.h"

#include "pak/pak.h"
#include "platform/app_icon.h"
#include "tools/file_bytes/file_bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: e2e_expect frame ARCHIVE SHOT.ppm (--band IMAGE | --picture "
                         "IMAGE) [--lit N] [--pulse normal|fast] [--diff OUT.ppm]\n"
                         "       e2e_expect fit ARCHIVE SHOT.ppm (--band IMAGE | --picture "
                         "IMAGE) [--lit N] [--diff OUT.ppm]\n"
                         "       e2e_expect song ARCHIVE RECORDING FROM N [--quiet-before]\n"
                         "       e2e_expect sound ARCHIVE RECORDING N FROM [UNTIL]\n"
                         "       e2e_expect icon OUT.rgba\n");
    return EXPECT_ERROR;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};
constexpr Command COMMANDS[] = {{"frame", expect_frame_command},
                                {"fit", expect_fit_command},
                                {"song", expect_song_command},
                                {"sound", expect_sound_command},
                                {"icon", expect_icon_command}};

// The command argv[1] names; null for none.
const Command* command_named(const char* name) {
    for (const Command& command : COMMANDS)
        if (std::strcmp(command.name, name) == 0)
            return &command;
    return nullptr;
}

} // namespace

bool expect_open_archive(const char* path) {
    FILE* probe = std::fopen(path, "rb");
    if (probe)
        std::fclose(probe);
    // A folder under a file can never exist, so no loose file stands in for an entry.
    if (!probe || !pak_init(path, "/dev/null/")) {
        std::fprintf(stderr, "e2e_expect: cannot open archive %s\n", path);
        return false;
    }
    return true;
}

bool expect_read_samples(const char* path, std::vector<int16_t>* samples) {
    std::vector<uint8_t> bytes;
    if (!file_read_bytes(path, &bytes))
        return false;
    const size_t count = bytes.size() / sizeof(int16_t), start = samples->size();
    samples->resize(start + count);
    if (count > 0)
        std::memcpy(samples->data() + start, bytes.data(), count * sizeof(int16_t));
    return true;
}

int expect_icon_command(int argc, char** argv) {
    if (argc != 3)
        return EXPECT_USAGE;
    FILE* file = std::fopen(argv[2], "wb");
    if (!file)
        return EXPECT_ERROR;
    const uint32_t* pixels = app_icon_pixels();
    for (int i = 0; i < APP_ICON_SIZE * APP_ICON_SIZE; ++i) {
        const uint8_t rgba[4] = {
            static_cast<uint8_t>(pixels[i] >> 16), static_cast<uint8_t>(pixels[i] >> 8),
            static_cast<uint8_t>(pixels[i]), static_cast<uint8_t>(pixels[i] >> 24)};
        std::fwrite(rgba, 1, 4, file);
    }
    return std::fclose(file) == 0 ? EXPECT_MATCH : EXPECT_ERROR;
}

int main(int argc, char** argv) {
    const Command* command = argc < 2 ? nullptr : command_named(argv[1]);
    if (!command)
        return usage();
    const int status = command->run(argc, argv);
    pak_shutdown();
    return status == EXPECT_USAGE ? usage() : status;
}
