// What the viewer must show and play, worked out independently of the viewer's own frame
// and section code, for the end-to-end scripts:
//
//   e2e_expect frame ARCHIVE SHOT.ppm (--band IMAGE | --picture IMAGE) [--lit N]
//              [--pulse normal|fast] [--diff OUT.ppm]
//     Composes the 800 x 600 frame from the archive's resources with the project's decoders
//     and copies (background, the lit button N 0-3, the content band) and compares it with a
//     screenshot: every pixel outside the flares' rectangles must be equal, and each flare's
//     rectangle must equal the flare blended at one intensity of its pulse: 153-255 in the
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
//   e2e_expect icon OUT.rgba
//     Writes the application icon as 32 x 32 bytes red, green, blue, alpha.
#include "pak/pak.h"
#include "platform/app_icon.h"
#include "platform/fmod.h"
#include "platform/ptc.h"
#include "render/image_surface.h"
#include "render/sprite.h"
#include "resources/resource_loader.h"
#include "sections/gallery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FRAME_W = 800;
constexpr int FRAME_H = 600;
constexpr int BAND_TOP = 132; // the content band is (0, 132, 800, 582) of the frame
constexpr int BAND_W = 800;
constexpr int BAND_H = 450;
constexpr uint32_t RGB_MASK = 0x00ffffff;

struct Button {
    const char* image;
    int x, y;
};
constexpr Button MENU[4] = {{"report-hilite.tga", 592, 9},
                            {"pictures-hilite.tga", 592, 33},
                            {"credits-hilite.tga", 592, 56},
                            {"music-hilite.tga", 592, 80}};

struct FlarePlace {
    const char* image;
    int x, y;
};
constexpr FlarePlace FLARES[3] = {
    {"flare1.tga", 0, 72}, {"flare2.tga", 562, 515}, {"flare3.tga", 547, 10}};
constexpr int NORMAL_LOWEST = 153; // floor(0.6 x 255 + 0.5): the normal pulse's lowest byte
constexpr int FIT_REACH = 2; // how far a scaler may sample from a pixel's place (SDL's own: 2)
constexpr int FIT_SLACK = 3; // rounding a scaled pixel may add to its neighbours' range
constexpr double FIT_OUTLIERS = 0.0005; // share of scaled pixels that may still fall outside it

constexpr const char* SONGS[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                  "sekrit.dat"};
constexpr int SONG_RATE = 44100;
constexpr int DEVICE_FRAMES = 1024;     // the viewer's audio buffer: songs start on its edges
constexpr int REFERENCE_FRAMES = 16384; // how much of a song's beginning must match
constexpr int SAMPLE_TOLERANCE = 4;     // rendering the same module again may differ this much
// A song played again after it was stopped midway starts while the voices it was cut off in
// fade out (libopenmpt ramps them down so that they do not click): up to about 600 frames
// differ by a few dozen. The first device buffer of a start is therefore not compared; the
// rest of the reference still pins the start to one buffer edge.
constexpr int SETTLE_FRAMES = DEVICE_FRAMES;

int usage() {
    std::fprintf(stderr, "usage: e2e_expect frame ARCHIVE SHOT.ppm (--band IMAGE | --picture "
                         "IMAGE) [--lit N] [--pulse normal|fast] [--diff OUT.ppm]\n"
                         "       e2e_expect fit ARCHIVE SHOT.ppm (--band IMAGE | --picture "
                         "IMAGE) [--lit N] [--diff OUT.ppm]\n"
                         "       e2e_expect song ARCHIVE RECORDING FROM N [--quiet-before]\n"
                         "       e2e_expect icon OUT.rgba\n");
    return 2;
}

// Opens an existing archive as the process-wide one, with no loose files beside it (a path
// under a file can never exist); false (with a message) when it cannot.
bool open_archive(const char* path) {
    FILE* probe = std::fopen(path, "rb");
    if (probe)
        std::fclose(probe);
    if (!probe || !pak_init(path, "/dev/null/")) {
        std::fprintf(stderr, "e2e_expect: cannot open archive %s\n", path);
        return false;
    }
    return true;
}

std::unique_ptr<PixelSurface> must_load_surface(const char* name) {
    auto surface = load_surface(name);
    if (!surface)
        std::fprintf(stderr, "e2e_expect: cannot decode %s from the archive\n", name);
    return surface;
}

// A picture as 0x00RRGGBB words, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

bool read_ppm_number(FILE* file, int* value) {
    int c = std::fgetc(file);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    if (!std::isdigit(c))
        return false;
    long number = 0;
    while (std::isdigit(c) && number < 100000) {
        number = number * 10 + (c - '0');
        c = std::fgetc(file);
    }
    *value = static_cast<int>(number);
    return std::isspace(c) && number < 100000;
}

// A screenshot as 0x00RRGGBB words from a binary PPM of 8- or 16-bit samples (of a 16-bit
// sample only the high byte counts: a screen of 8 bits a channel stores v x 257). Empty when
// the file is not one.
Picture read_ppm(const char* path) {
    Picture picture;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return picture;
    char magic[2] = {};
    int width = 0, height = 0, maxval = 0;
    if (std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6' &&
        read_ppm_number(file, &width) && read_ppm_number(file, &height) &&
        read_ppm_number(file, &maxval) && (maxval == 255 || maxval == 65535) && width > 0 &&
        height > 0 && width <= 16384 && height <= 16384) {
        const size_t sample = maxval == 255 ? 1 : 2;
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3 * sample);
        if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
            picture.width = width;
            picture.height = height;
            picture.pixels.resize(static_cast<size_t>(width) * height);
            for (size_t i = 0; i < picture.pixels.size(); ++i) {
                const uint8_t* rgb = &bytes[3 * sample * i];
                picture.pixels[i] =
                    uint32_t{rgb[0]} << 16 | uint32_t{rgb[sample]} << 8 | rgb[2 * sample];
            }
        }
    }
    std::fclose(file);
    return picture;
}

bool write_ppm(const char* path, int width, int height, const std::vector<uint32_t>& pixels) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// What the content band shows: a whole image copied over the band (instructions, credits,
// music, report pages) or a gallery picture in its rectangle.
struct Content {
    std::string image;
    bool picture = false;
};

// The frame without the flares: the background, the lit button and the content band, built
// the way the screen is laid out. Null when a resource is missing.
std::unique_ptr<PixelSurface> compose_frame(const Content& content, int lit, std::string* note) {
    const PixelFormat& format = format_rgb32();
    auto background = must_load_surface("background.tga");
    if (!background)
        return nullptr;
    auto frame = PixelSurface::create(FRAME_W, FRAME_H, format);
    background->copy(*frame);
    if (lit >= 0) {
        auto highlight = must_load_surface(MENU[lit].image);
        if (!highlight)
            return nullptr;
        const int w = highlight->width(), h = highlight->height();
        highlight->copy_area(
            *frame, ScreenRect(0, 0, w, h),
            ScreenRect(MENU[lit].x, MENU[lit].y, MENU[lit].x + w, MENU[lit].y + h));
    }
    // The band starts as the background's own band; the section draws over it.
    auto band = PixelSurface::create(BAND_W, BAND_H, format);
    background->copy_area(*band, ScreenRect(0, BAND_TOP, BAND_W, BAND_TOP + BAND_H),
                          ScreenRect(0, 0, BAND_W, BAND_H));
    auto image = must_load_surface(content.image.c_str());
    if (!image)
        return nullptr;
    const int w = image->width(), h = image->height();
    if (content.picture) {
        image->copy_area(*band, ScreenRect(0, 0, w, h), gallery_destination(w, h));
        *note = "picture " + content.image + " " + std::to_string(w) + "x" + std::to_string(h);
    } else {
        image->copy(*band);
        *note = "band " + content.image;
    }
    band->copy_area(*frame, ScreenRect(0, 0, BAND_W, BAND_H),
                    ScreenRect(0, BAND_TOP, BAND_W, BAND_TOP + BAND_H));
    return frame;
}

struct Area {
    int left, top, right, bottom; // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Area clip_to_frame(int x, int y, int w, int h) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + w, FRAME_W), std::min(y + h, FRAME_H)};
}

struct Flare {
    std::unique_ptr<Sprite> sprite;
    Area area;
};

// Which pixels of a flare's area belong to it alone: the others' areas are left out.
bool flare_owns(const std::vector<Flare>& flares, size_t which, int x, int y) {
    for (size_t other = 0; other < flares.size(); ++other)
        if (other != which && flares[other].area.contains(x, y))
            return false;
    return true;
}

bool in_any_flare(const std::vector<Flare>& flares, int x, int y) {
    for (const Flare& flare : flares)
        if (flare.area.contains(x, y))
            return true;
    return false;
}

// The intensities (bytes 0-255) at which the flare blended over the expected frame gives
// exactly what the screenshot shows in its area, and the closest candidate when none does.
struct FlareFit {
    std::vector<int> matches;
    int best = -1;       // the candidate with the fewest differences; -1: none came close
    long best_diff = -1; // how many pixels differ there
};

// The pixel of a flare's own area where its sprite is most opaque: the one that tells its
// intensities apart best. False when the flare shows nowhere.
bool flare_probe(const std::vector<Flare>& flares, size_t which, int* probe_x, int* probe_y) {
    const Sprite& sprite = *flares[which].sprite;
    const Area& a = flares[which].area;
    int best_alpha = -1;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const uint32_t p =
                sprite.buffer()[static_cast<size_t>(y - FLARES[which].y) * sprite.sprite_width() +
                                (x - FLARES[which].x)];
            if (static_cast<int>(p >> 24) > best_alpha && flare_owns(flares, which, x, y)) {
                best_alpha = static_cast<int>(p >> 24);
                *probe_x = x;
                *probe_y = y;
            }
        }
    return best_alpha >= 0;
}

// The number of the flare's own pixels where blended and the screenshot differ.
long count_flare_differences(const std::vector<Flare>& flares, size_t which,
                             const std::vector<uint32_t>& blended, const Picture& shot) {
    const Area& a = flares[which].area;
    const int w = a.right - a.left;
    long diff = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const uint32_t want = blended[static_cast<size_t>(y - a.top) * w + (x - a.left)];
            const uint32_t got = shot.pixels[static_cast<size_t>(y) * FRAME_W + x];
            if (((want ^ got) & RGB_MASK) != 0 && flare_owns(flares, which, x, y))
                ++diff;
        }
    return diff;
}

// Tries every intensity on the flare's most opaque pixel first, and the whole area only for
// those that give that pixel as shown.
FlareFit fit_flare(const std::vector<Flare>& flares, size_t which, const PixelSurface& frame,
                   const Picture& shot, std::vector<uint32_t>* best_area) {
    const Flare& flare = flares[which];
    const Area& a = flare.area;
    const int w = a.right - a.left, h = a.bottom - a.top;
    FlareFit fit;
    int px = 0, py = 0;
    if (!flare_probe(flares, which, &px, &py))
        return fit;
    std::vector<uint32_t> under(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&under[static_cast<size_t>(y) * w],
                    frame.pixels() + static_cast<size_t>(a.top + y) * FRAME_W + a.left,
                    sizeof(uint32_t) * w);
    const uint32_t probe_under = frame.pixels()[static_cast<size_t>(py) * FRAME_W + px];
    const uint32_t probe_shown = shot.pixels[static_cast<size_t>(py) * FRAME_W + px];
    std::vector<uint32_t> blended;
    for (int k = 0; k < 256; ++k) {
        uint32_t probe = probe_under;
        flare.sprite->draw_intensity(&probe, 1, 1, FLARES[which].x - px, FLARES[which].y - py,
                                     k / 255.0);
        if (((probe ^ probe_shown) & RGB_MASK) != 0)
            continue;
        blended = under;
        flare.sprite->draw_intensity(blended.data(), w, h, FLARES[which].x - a.left,
                                     FLARES[which].y - a.top, k / 255.0);
        const long diff = count_flare_differences(flares, which, blended, shot);
        if (diff == 0)
            fit.matches.push_back(k);
        if (fit.best_diff < 0 || diff < fit.best_diff) {
            fit.best_diff = diff;
            fit.best = k;
            *best_area = blended;
        }
    }
    return fit;
}

// Marks a differing pixel bright red over a darkened copy of the screenshot.
void mark(std::vector<uint32_t>& diff, int width, int x, int y) {
    diff[static_cast<size_t>(y) * width + x] = 0xff0000;
}

std::vector<uint32_t> darkened(const Picture& shot) {
    std::vector<uint32_t> out(shot.pixels.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (shot.pixels[i] >> 2) & 0x3f3f3f;
    return out;
}

const char* region_name(int x, int y) {
    if (y >= BAND_TOP && y < BAND_TOP + BAND_H)
        return "content band";
    for (const Button& button : MENU)
        if (x >= button.x && x < button.x + 200 && y >= button.y && y < button.y + 22)
            return button.image;
    return "background";
}

// The options of the frame and fit commands.
struct FrameArgs {
    const char* archive = nullptr;
    const char* shot = nullptr;
    Content content;
    int lit = -1;
    bool fast = false;
    const char* diff = nullptr;
};

bool parse_frame_args(int argc, char** argv, FrameArgs* args) {
    if (argc < 4)
        return false;
    args->archive = argv[2];
    args->shot = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--band" || arg == "--picture") {
            args->content.image = value;
            args->content.picture = arg == "--picture";
        } else if (arg == "--lit") {
            args->lit = std::strcmp(value, "none") == 0 ? -1 : std::atoi(value);
            if (args->lit < -1 || args->lit > 3)
                return false;
        } else if (arg == "--pulse") {
            args->fast = std::strcmp(value, "fast") == 0;
        } else if (arg == "--diff") {
            args->diff = value;
        } else {
            return false;
        }
    }
    return !args->content.image.empty();
}

// The three flare sprites with their areas on the frame; empty when one cannot be decoded.
std::vector<Flare> load_flares() {
    std::vector<Flare> flares;
    for (const FlarePlace& place : FLARES) {
        Flare flare;
        flare.sprite = load_sprite(place.image);
        if (!flare.sprite) {
            std::fprintf(stderr, "e2e_expect: cannot decode %s\n", place.image);
            return {};
        }
        flare.area = clip_to_frame(place.x, place.y, flare.sprite->sprite_width(),
                                   flare.sprite->sprite_height());
        flares.push_back(std::move(flare));
    }
    return flares;
}

// The frame that the arguments describe, with the flares over it.
struct Expected {
    std::unique_ptr<PixelSurface> frame;
    std::vector<Flare> flares;
    std::string note; // what the content band shows
};

// 0 when the arguments make an expected frame; otherwise the command's exit status (a usage
// error, or 2 for a resource the archive cannot give).
int prepare_expected(int argc, char** argv, FrameArgs* args, Expected* expected) {
    if (!parse_frame_args(argc, argv, args) || !open_archive(args->archive))
        return usage();
    expected->frame = compose_frame(args->content, args->lit, &expected->note);
    expected->flares = load_flares();
    return expected->frame && !expected->flares.empty() ? 0 : 2;
}

int frame_command(int argc, char** argv) {
    FrameArgs args;
    Expected expected;
    if (const int status = prepare_expected(argc, argv, &args, &expected))
        return status;
    const PixelSurface* frame = expected.frame.get();
    const std::vector<Flare>& flares = expected.flares;
    const std::string& note = expected.note;
    const bool fast = args.fast;
    const char* diff_path = args.diff;
    const char* shot_path = args.shot;

    const Picture shot = read_ppm(shot_path);
    if (shot.width != FRAME_W || shot.height != FRAME_H) {
        std::printf("%s: the screen is %dx%d, not %dx%d\n", shot_path, shot.width, shot.height,
                    FRAME_W, FRAME_H);
        return 1;
    }
    std::vector<uint32_t> diff = darkened(shot);

    // Outside the flares: every pixel as composed.
    long differing = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < FRAME_H; ++y)
        for (int x = 0; x < FRAME_W; ++x) {
            if (in_any_flare(flares, x, y))
                continue;
            const size_t at = static_cast<size_t>(y) * FRAME_W + x;
            if (((frame->pixels()[at] ^ shot.pixels[at]) & RGB_MASK) == 0)
                continue;
            if (differing++ == 0) {
                first_x = x;
                first_y = y;
            }
            mark(diff, FRAME_W, x, y);
        }
    bool ok = differing == 0;
    std::string report = note;
    if (!ok) {
        const size_t at = static_cast<size_t>(first_y) * FRAME_W + first_x;
        char line[200];
        std::snprintf(line, sizeof line,
                      "; %ld pixels differ outside the flares, the first at (%d, %d) in the %s: "
                      "#%06x shown, #%06x expected",
                      differing, first_x, first_y, region_name(first_x, first_y),
                      shot.pixels[at] & RGB_MASK, frame->pixels()[at] & RGB_MASK);
        report += line;
    }

    // Inside each flare's area: the flare blended at one intensity of the pulse.
    bool fast_seen = false;
    for (size_t n = 0; n < flares.size(); ++n) {
        std::vector<uint32_t> best_area;
        const FlareFit fit = fit_flare(flares, n, *frame, shot, &best_area);
        char line[160];
        if (fit.best < 0) {
            ok = false;
            std::snprintf(line, sizeof line,
                          "; flare %zu: its most opaque pixel shows at no intensity", n + 1);
        } else if (fit.matches.empty()) {
            ok = false;
            std::snprintf(line, sizeof line,
                          "; flare %zu matches at no intensity (at best %d, %ld pixels differ)",
                          n + 1, fit.best, fit.best_diff);
            const Area& a = flares[n].area;
            const int w = a.right - a.left;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    const uint32_t want =
                        best_area[static_cast<size_t>(y - a.top) * w + (x - a.left)];
                    if (flare_owns(flares, n, x, y) &&
                        ((want ^ shot.pixels[static_cast<size_t>(y) * FRAME_W + x]) & RGB_MASK))
                        mark(diff, FRAME_W, x, y);
                }
        } else {
            const int low = fit.matches.front(), high = fit.matches.back();
            std::snprintf(line, sizeof line, "; flare %zu at %d-%d", n + 1, low, high);
            if (!fast && high < NORMAL_LOWEST) {
                ok = false;
                report += "; below the normal pulse";
            }
            fast_seen = fast_seen || high < NORMAL_LOWEST;
        }
        report += line;
    }
    if (fast && !fast_seen) {
        ok = false;
        report += "; no flare below the normal pulse yet";
    }
    std::printf("%s: %s\n", ok ? "match" : "MISMATCH", report.c_str());
    if (!ok && diff_path && !write_ppm(diff_path, FRAME_W, FRAME_H, diff))
        std::fprintf(stderr, "e2e_expect: cannot write %s\n", diff_path);
    return ok ? 0 : 1;
}

// Whether (x, y) lies in a flare's area or so close to it that scaling may blend the flare in.
bool near_flare(const std::vector<Flare>& flares, int x, int y) {
    for (const Flare& flare : flares) {
        const Area& a = flare.area;
        if (x >= a.left - 2 && x < a.right + 2 && y >= a.top - 2 && y < a.bottom + 2)
            return true;
    }
    return false;
}

// Whether each channel of shown lies within the range of the frame's pixels around (x, y),
// widened by FIT_SLACK.
bool within_neighbours(const PixelSurface& frame, int x, int y, uint32_t shown) {
    for (int lane = 0; lane < 3; ++lane) {
        int low = 255, high = 0;
        for (int ny = std::max(y - FIT_REACH, 0); ny <= std::min(y + FIT_REACH, FRAME_H - 1); ++ny)
            for (int nx = std::max(x - FIT_REACH, 0); nx <= std::min(x + FIT_REACH, FRAME_W - 1);
                 ++nx) {
                const int v =
                    (frame.pixels()[static_cast<size_t>(ny) * FRAME_W + nx] >> (8 * lane)) & 0xff;
                low = std::min(low, v);
                high = std::max(high, v);
            }
        const int v = (shown >> (8 * lane)) & 0xff;
        if (v < low - FIT_SLACK || v > high + FIT_SLACK)
            return false;
    }
    return true;
}

// Where a full screen of w x h shows the frame scaled to fit with its aspect kept, centred.
Area fitted_area(int w, int h) {
    const double scale =
        std::min(static_cast<double>(w) / FRAME_W, static_cast<double>(h) / FRAME_H);
    const int fw = static_cast<int>(FRAME_W * scale + 0.5);
    const int fh = static_cast<int>(FRAME_H * scale + 0.5);
    return {(w - fw) / 2, (h - fh) / 2, (w - fw) / 2 + fw, (h - fh) / 2 + fh};
}

// A screen of another size than the frame: the frame must fill the fitted area, scaled (so
// compared loosely, outside the flares, sampling each frame pixel's centre), with black bars
// around it.
int fit_command(int argc, char** argv) {
    FrameArgs args;
    Expected expected;
    if (const int status = prepare_expected(argc, argv, &args, &expected))
        return status;
    const PixelSurface* frame = expected.frame.get();
    const std::vector<Flare>& flares = expected.flares;
    const std::string& note = expected.note;
    const Picture shot = read_ppm(args.shot);
    if (shot.width == 0) {
        std::printf("%s: not a screenshot\n", args.shot);
        return 1;
    }
    const Area fit = fitted_area(shot.width, shot.height);
    // Filtering may blend the picture's edge into the bars' first pixels.
    const Area edge = {fit.left - 2, fit.top - 2, fit.right + 2, fit.bottom + 2};
    std::vector<uint32_t> diff = darkened(shot);
    long lit_bar_pixels = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (!edge.contains(x, y) && shot.pixels[static_cast<size_t>(y) * shot.width + x]) {
                ++lit_bar_pixels;
                mark(diff, shot.width, x, y);
            }

    // Whatever the scaling filter, the screen at the centre of a frame pixel shows a mix of
    // that pixel and its neighbours: each channel lies within their range.
    const double sx = static_cast<double>(fit.right - fit.left) / FRAME_W;
    const double sy = static_cast<double>(fit.bottom - fit.top) / FRAME_H;
    long outside_range = 0, compared = 0;
    // The outermost pixels are left out: scalers treat the picture's edge each their own way.
    for (int y = 1; y < FRAME_H - 1; ++y)
        for (int x = 1; x < FRAME_W - 1; ++x) {
            if (near_flare(flares, x, y))
                continue;
            const int px = fit.left + static_cast<int>((x + 0.5) * sx);
            const int py = fit.top + static_cast<int>((y + 0.5) * sy);
            const uint32_t got = shot.pixels[static_cast<size_t>(py) * shot.width + px];
            ++compared;
            if (!within_neighbours(*frame, x, y, got)) {
                ++outside_range;
                mark(diff, shot.width, px, py);
            }
        }
    const double share = static_cast<double>(outside_range) / static_cast<double>(compared);
    const bool ok = lit_bar_pixels == 0 && share <= FIT_OUTLIERS;
    std::printf("%s: %s on %dx%d, the frame at (%d, %d)-(%d, %d), %ld lit pixels in the bars, "
                "%.3f %% of the pixels unlike their neighbourhood (at most %.3f %%)\n",
                ok ? "match" : "MISMATCH", note.c_str(), shot.width, shot.height, fit.left, fit.top,
                fit.right, fit.bottom, lit_bar_pixels, 100 * share, 100 * FIT_OUTLIERS);
    if (!ok && args.diff && !write_ppm(args.diff, shot.width, shot.height, diff))
        std::fprintf(stderr, "e2e_expect: cannot write %s\n", args.diff);
    return ok ? 0 : 1;
}

// The first REFERENCE_FRAMES frames of a song as the music layer renders them.
std::vector<int16_t> song_beginning(int number) {
    int32_t length = 0;
    ByteBuffer bytes = file_load(SONGS[number - 1], &length);
    if (!bytes)
        return {};
    FMUSIC_MODULE* song = FMUSIC_LoadSongMemory(bytes.get(), length);
    if (!song || !FMUSIC_PlaySong(song))
        return {};
    std::vector<int16_t> samples(2 * REFERENCE_FRAMES);
    fmod_mix(samples.data(), REFERENCE_FRAMES);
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

int song_command(int argc, char** argv) {
    if (argc < 6)
        return usage();
    const char* archive = argv[2];
    const char* recording_path = argv[3];
    const long from = std::atol(argv[4]);
    const int number = std::atoi(argv[5]);
    const bool quiet_before = argc > 6 && std::strcmp(argv[6], "--quiet-before") == 0;
    if (number < 1 || number > 3 || from < 0 || !open_archive(archive))
        return usage();
    const std::vector<int16_t> reference = song_beginning(number);
    if (!audible(reference)) {
        std::fprintf(stderr, "e2e_expect: song %d does not render audibly\n", number);
        return 2;
    }
    FILE* file = std::fopen(recording_path, "rb");
    if (!file) {
        std::fprintf(stderr, "e2e_expect: cannot read %s\n", recording_path);
        return 2;
    }
    std::vector<int16_t> recording;
    int16_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, sizeof(int16_t), 4096, file)) > 0)
        recording.insert(recording.end(), chunk, chunk + got);
    std::fclose(file);

    // A song starts on the edge of a device buffer, the first one after the key.
    const size_t step = 2 * DEVICE_FRAMES;
    const size_t first = static_cast<size_t>(from) / sizeof(int16_t) / step * step;
    for (size_t at = first; at + reference.size() <= recording.size(); at += step) {
        if (!matches_at(recording, at, reference))
            continue;
        const long offset = static_cast<long>(at * sizeof(int16_t));
        if (quiet_before) {
            const auto sound = std::find_if(recording.begin() + static_cast<long>(first),
                                            recording.begin() + static_cast<long>(at),
                                            [](int16_t s) { return s != 0; });
            if (sound != recording.begin() + static_cast<long>(at)) {
                std::printf("song %d begins at byte %ld, but sound comes before it at byte %ld\n",
                            number, offset,
                            static_cast<long>((sound - recording.begin()) * sizeof(int16_t)));
                return 1;
            }
        }
        std::printf("%ld\n", offset);
        return 0;
    }
    std::printf("song %d does not begin in bytes %ld-%zu of the recording\n", number, from,
                recording.size() * sizeof(int16_t));
    return 1;
}

int icon_command(int argc, char** argv) {
    if (argc != 3)
        return usage();
    FILE* file = std::fopen(argv[2], "wb");
    if (!file)
        return 2;
    const uint32_t* pixels = app_icon_pixels();
    for (int i = 0; i < APP_ICON_SIZE * APP_ICON_SIZE; ++i) {
        const uint8_t rgba[4] = {
            static_cast<uint8_t>(pixels[i] >> 16), static_cast<uint8_t>(pixels[i] >> 8),
            static_cast<uint8_t>(pixels[i]), static_cast<uint8_t>(pixels[i] >> 24)};
        std::fwrite(rgba, 1, 4, file);
    }
    return std::fclose(file) == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    int status = 2;
    if (command == "frame")
        status = frame_command(argc, argv);
    else if (command == "fit")
        status = fit_command(argc, argv);
    else if (command == "song")
        status = song_command(argc, argv);
    else if (command == "icon")
        status = icon_command(argc, argv);
    else
        return usage();
    pak_shutdown();
    return status;
}
