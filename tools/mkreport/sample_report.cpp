// The archive's entries: every resource encoded and given its storage method.
#include "tools/imagefile/image_write.h"
#include "tools/mkreport/sample.h"
#include "tools/mkreport/typeset.h"

#include <cstdio>

namespace {

PakSourceEntry entry(std::string name, std::vector<uint8_t> bytes, PackMethod method) {
    return PakSourceEntry{std::move(name), "", std::move(bytes), method};
}

// A picture shown with its top-left corner at (x, y) of the screen.
std::vector<uint8_t> targa(const Picture& picture, int x, int y) {
    const std::vector<uint32_t> pixels = pic_pixels(picture, true, x, y);
    return tga_encode(picture.width, picture.height, 24, pixels.data());
}

std::vector<uint8_t> flare_targa(int index) {
    int size = 0;
    const std::vector<uint32_t> pixels = sample_flare(index, &size);
    return tga_encode(size, size, 32, pixels.data());
}

} // namespace

std::vector<PakSourceEntry> sample_report_entries(const std::string& font_dir, std::string* error) {
    if (!type_open(font_dir, error)) {
        type_close();
        return {};
    }
    // The viewer's load order: background, flares, loading page, highlights, music page,
    // songs, report pages, instructions, credits; the photographs last.
    std::vector<PakSourceEntry> entries;
    entries.push_back(entry("background.tga", targa(sample_background(), 0, 0), PackMethod::Zlib));
    for (int i = 0; i < 3; ++i)
        entries.push_back(
            entry("flare" + std::to_string(i + 1) + ".tga", flare_targa(i), PackMethod::Zlib));
    entries.push_back(entry("loading.tga", targa(sample_loading(), 0, BAND_TOP), PackMethod::Zlib));
    for (int i : {1, 0, 3, 2})
        entries.push_back(
            entry(MENU_NAMES[i], targa(sample_hilite(i), MENU_X, MENU_Y[i]), PackMethod::Zlib));
    entries.push_back(
        entry("music.tga", targa(sample_music_page(), 0, BAND_TOP), PackMethod::Zlib));
    for (int i = 0; i < 3; ++i)
        entries.push_back(entry(SONG_NAMES[i], xm_encode(sample_song(i)), PackMethod::Zlib));
    for (int n = 1; n <= PAGE_COUNT; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "page%02d.tga", n);
        entries.push_back(entry(name, targa(sample_report_page(n), 0, BAND_TOP), PackMethod::Lzw));
    }
    entries.push_back(
        entry("instructions.tga", targa(sample_instructions(), 0, BAND_TOP), PackMethod::Lzw));
    entries.push_back(entry("credits.tga", targa(sample_credits(), 0, BAND_TOP), PackMethod::Zlib));
    type_close();
    for (int n = 1; n <= PHOTO_COUNT; ++n)
        entries.push_back(entry(std::to_string(n) + ".jpg", sample_photo(n), PackMethod::Stored));
    return entries;
}
