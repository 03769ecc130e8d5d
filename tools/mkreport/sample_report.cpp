// The archive's entries: every resource encoded and given its storage method.
#include "tools/imagefile/image_write.h"
#include "tools/mkreport/sample.h"
#include "tools/mkreport/typeset.h"

#include <cstdio>

namespace {

// Name and bytes are taken by value and moved on, so passing a temporary picture does not copy its
// data.
PakSourceEntry entry(std::string name, std::vector<uint8_t> bytes, PackMethod method) {
    return PakSourceEntry{std::move(name), "", std::move(bytes), method};
}

// A picture shown with its top-left corner at (x, y) of the screen.
std::vector<uint8_t> targa(const Picture& picture, int x, int y) {
    // The screen position goes to pic_pixels with the picture, so it must be the place where the
    // viewer shows it.
    const std::vector<uint32_t> pixels = pic_pixels(picture, true, x, y);
    return tga_encode(picture.width, picture.height, 24, pixels.data());
}

// Flares are written at depth 32 to keep the alpha byte that targa drops.
std::vector<uint8_t> flare_targa(int index) {
    int size = 0;
    const std::vector<uint32_t> pixels = sample_flare(index, &size);
    return tga_encode(size, size, 32, pixels.data());
}

} // namespace

std::vector<PakSourceEntry> sample_report_entries(const std::string& font_dir, std::string* error) {
    // The fonts must be open before the first picture with text is made; type_close also runs when
    // opening fails.
    if (!type_open(font_dir, error)) {
        type_close();
        return {};
    }
    // The viewer's load order: background, flares, loading page, highlights, music page,
    // songs, report pages, instructions, credits; the photographs last.
    std::vector<PakSourceEntry> entries;
    entries.push_back(entry(BACKGROUND_IMAGE, targa(sample_background(), 0, 0), PackMethod::Zlib));
    for (int i = 0; i < FLARE_COUNT; ++i)
        entries.push_back(entry(FLARE_SPOTS[i].image, flare_targa(i), PackMethod::Zlib));
    entries.push_back(
        entry(LOADING_IMAGE, targa(sample_loading(), 0, CONTENT_TOP), PackMethod::Zlib));
    // i is a menu index, not a loading position, so name, picture and place stay matched in
    // whatever order the list gives.
    for (int i : MENU_LOAD_ORDER)
        entries.push_back(entry(MENU_PLACES[i].highlight,
                                targa(sample_hilite(i), MENU_PLACES[i].x, MENU_PLACES[i].y),
                                PackMethod::Zlib));
    entries.push_back(
        entry(MUSIC_IMAGE, targa(sample_music_page(), 0, CONTENT_TOP), PackMethod::Zlib));
    for (int i = 0; i < SONG_COUNT; ++i)
        entries.push_back(entry(SONG_RESOURCES[i], xm_encode(sample_song(i)), PackMethod::Zlib));
    for (int n = 1; n <= REPORT_PAGE_COUNT; ++n) {
        // Names are cut to 15 characters and the terminator.
        char name[16];
        std::snprintf(name, sizeof name, REPORT_PAGE_NAME_FORMAT, n);
        entries.push_back(
            entry(name, targa(sample_report_page(n), 0, CONTENT_TOP), PackMethod::Lzw));
    }
    entries.push_back(
        entry(INSTRUCTIONS_IMAGE, targa(sample_instructions(), 0, CONTENT_TOP), PackMethod::Lzw));
    entries.push_back(
        entry(CREDITS_IMAGE, targa(sample_credits(), 0, CONTENT_TOP), PackMethod::Zlib));
    // The photographs are made after this, so sample_photo must manage without the fonts.
    type_close();
    for (int n = 1; n <= GALLERY_SIZE; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, GALLERY_NAME_FORMAT, n);
        // JPEG data is already compressed and would hardly shrink again, so it is stored as it is.
        entries.push_back(entry(name, sample_photo(n), PackMethod::Stored));
    }
    return entries;
}
