/*
 * Composes the contact sheet in memory and codes it as a PNG. The constants fix one grid for the
 * pages and one for the gallery, and two cell functions turn an index into a rectangle on them.
 * sheet_make draws the heads, then the pages, then the gallery; each picture is found by name
 * among the entries, decoded, shrunk by block averaging, blitted into its cell and labelled. The
 * first picture that cannot be shown ends the work with its name in the error. Title and accent
 * come from the look in force, so that has to be set before the call.
 */
#include "tools/tarnholm-make/make_sheet.h"

#include "render/screen_layout.h"
#include "resources/jpeg.h"
#include "resources/targa.h"
#include "tools/imagefile/png_write.h"
#include "tools/tarnholm-make/make_style.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int MARGIN = 24;
constexpr int TITLE_HEIGHT = 44;   // the report's title
constexpr int SECTION_HEIGHT = 24; // "THE PAGES", "THE GALLERY"
constexpr int LABEL_HEIGHT = 20;   // under each thumbnail
constexpr int ROW_GAP = 12;
constexpr int PAGE_COLUMNS = 4, PAGE_GAP = 24;
constexpr int PLACE_COLUMNS = 10, PLACE_GAP = 8;
// With 800 x 450 content a page's thumbnail is 400 x 225 and a gallery place's 160 x 90. Four
// pages with gaps of 24 and ten places with gaps of 8 then both come to 1672.
constexpr int PAGE_W = CONTENT_WIDTH / SHEET_PAGE_SCALE, PAGE_H = CONTENT_HEIGHT / SHEET_PAGE_SCALE;
constexpr int PLACE_W = CONTENT_WIDTH / SHEET_PLACE_SCALE;
constexpr int PLACE_H = CONTENT_HEIGHT / SHEET_PLACE_SCALE;
// shrink averages whole blocks only, so a remainder here would drop the right or bottom edge of a
// picture.
static_assert(CONTENT_WIDTH % SHEET_PAGE_SCALE == 0 && CONTENT_HEIGHT % SHEET_PAGE_SCALE == 0 &&
              CONTENT_WIDTH % SHEET_PLACE_SCALE == 0 && CONTENT_HEIGHT % SHEET_PLACE_SCALE == 0);
// Both grids are as wide as each other.
static_assert(PAGE_COLUMNS * PAGE_W + (PAGE_COLUMNS - 1) * PAGE_GAP ==
              PLACE_COLUMNS * PLACE_W + (PLACE_COLUMNS - 1) * PLACE_GAP);

// Rounds up, so that a part-filled last row gets its full height: 13 pages in 4 columns take 16 /
// 4 = 4 rows.
constexpr int rows_of(int count, int columns) {
    return (count + columns - 1) / columns;
}
constexpr int PAGES_TOP = MARGIN + TITLE_HEIGHT + SECTION_HEIGHT;
constexpr int PAGE_STEP = PAGE_H + LABEL_HEIGHT + ROW_GAP;
// 92 + 4 * 257 + 24 = 1144. The added SECTION_HEIGHT is the room for the gallery's head, which
// draw_heads sets 9 pixels above this line.
constexpr int PLACES_TOP =
    PAGES_TOP + rows_of(SHEET_PAGE_COUNT, PAGE_COLUMNS) * PAGE_STEP + SECTION_HEIGHT;
constexpr int PLACE_STEP = PLACE_H + LABEL_HEIGHT + ROW_GAP;

// The first entry of that name wins. The result points into entries, so it holds only while that
// vector is unchanged.
const PakSourceEntry* find_entry(const std::vector<PakSourceEntry>& entries,
                                 const std::string& name) {
    for (const PakSourceEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The entry decoded as the viewer decodes it; null when it is missing or undecodable.
std::unique_ptr<RawImage> decode_entry(const std::vector<PakSourceEntry>& entries,
                                       const std::string& name) {
    const PakSourceEntry* e = find_entry(entries, name);
    if (!e)
        return nullptr;
    // The decoder is chosen by the name alone, case included; whatever does not end in ".jpg" is
    // read as a Targa.
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    return jpeg ? jpeg_decode(e->bytes.data(), e->bytes.size())
                : targa_decode(e->bytes.data(), e->bytes.size());
}

// Words width x height shrunk by factor: each pixel the rounded mean of a block, channel by
// channel, in the drawing library's colours.
Picture shrink(const uint32_t* words, int width, int height, int factor) {
    Picture out = pic_make(width / factor, height / factor, {});
    const int area = factor * factor;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // At most 255 * 25 = 6375 for a 5 x 5 block, far inside an int.
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint32_t w =
                        words[static_cast<size_t>(y * factor + dy) * width + x * factor + dx];
                    // Shifts of 16, 8 and 0 pick red, green and blue; the top byte is ignored.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += static_cast<int>(w >> (16 - 8 * c) & 0xff);
                }
            // Adding half the area before the integer division rounds to nearest: a sum of 10 over
            // 4 pixels gives 12 / 4 = 3.
            const auto level = [&](int c) {
                return static_cast<float>((sum[c] + area / 2) / area) / 255.0f;
            };
            out.at(x, y) = {level(0), level(1), level(2)};
        }
    return out;
}

// The content band of the background, words 0xAARRGGBB.
std::vector<uint32_t> band_of(const RawImage& background) {
    // Copies one unbroken run of words, which is the band only if the background is exactly as
    // wide as the content. draw_places checks the size before calling.
    const uint32_t* top = background.pixels + static_cast<size_t>(CONTENT_TOP) * background.width;
    return std::vector<uint32_t>(top, top + static_cast<size_t>(CONTENT_WIDTH) * CONTENT_HEIGHT);
}

// The photograph drawn on the band where the viewer draws it, nearest pixel when stretched,
// and cut at the band's edges (a kept photograph may be larger).
void place_photo(std::vector<uint32_t>& band, const RawImage& photo) {
    // The box is in band coordinates and may reach outside the band, hence the clamped loops
    // below.
    const ContentBox place = gallery_place(photo.width, photo.height);
    const int width = place.right - place.left, height = place.bottom - place.top;
    for (int y = std::max(0, place.top); y < std::min(CONTENT_HEIGHT, place.bottom); ++y)
        for (int x = std::max(0, place.left); x < std::min(CONTENT_WIDTH, place.right); ++x) {
            // Measured from the box's own left edge, not the band's, so a cut photograph keeps its
            // middle: with left at -50, column 0 of the band shows offset 50. The product is taken
            // in 64 bits before dividing.
            const int64_t sx = int64_t{x - place.left} * photo.width / width;
            const int64_t sy = int64_t{y - place.top} * photo.height / height;
            band[static_cast<size_t>(y) * CONTENT_WIDTH + x] =
                photo.pixels[static_cast<size_t>(sy) * photo.width + static_cast<size_t>(sx)];
        }
}

// The label cut with an ellipsis where it would pass width.
std::string fitted(const Font& font, const std::string& text, float width) {
    if (type_width(font, text) <= width)
        return text;
    const std::string mark = "\u2026";
    // The ellipsis's own width is set aside first, so that the cut text and the mark fit together.
    return text.substr(0, type_fit(font, text, width - type_width(font, mark))) + mark;
}

// The baseline lies 14 below the thumbnail, inside LABEL_HEIGHT, and the text is held to the
// cell's width so that it cannot run into the next column.
void label(Picture& sheet, const SheetCell& cell, const std::string& text) {
    type_draw(sheet, style::SMALL, static_cast<float>(cell.x),
              static_cast<float>(cell.y + cell.height + 14),
              fitted(style::SMALL, text, static_cast<float>(cell.width)), style::MUTED);
}

void draw_heads(Picture& sheet) {
    const Look& look = look_current();
    const Font title{FontFace::SansBold, 22};
    // type_draw's result is where the title ended, so "contact sheet" follows a title of whatever
    // length.
    const float x = type_draw(sheet, title, MARGIN, MARGIN + 24, look.title, style::INK);
    type_draw(sheet, style::BODY, x + 12, MARGIN + 24, "contact sheet", style::MUTED);
    style_spaced_text(sheet, style::KICKER, MARGIN, PAGES_TOP - 9, "THE PAGES", 1.6f,
                      look.accent.main);
    style_spaced_text(sheet, style::KICKER, MARGIN, PLACES_TOP - 9, "THE GALLERY", 1.6f,
                      look.accent.main);
}

bool draw_pages(Picture& sheet, const std::vector<PakSourceEntry>& entries,
                const SheetLabels& labels, std::string* error) {
    for (int i = 0; i < SHEET_PAGE_COUNT; ++i) {
        // Indexes 0 to 10 give pages 1 to 11, then come the credits and the music page.
        // labels.pages must be in this same order and hold SHEET_PAGE_COUNT labels, as it is
        // indexed unchecked.
        const std::string name = i < REPORT_PAGE_COUNT ? entry_name(REPORT_PAGE_NAME_FORMAT, i + 1)
                                 : i == REPORT_PAGE_COUNT ? CREDITS_IMAGE
                                                          : MUSIC_IMAGE;
        const std::unique_ptr<RawImage> page = decode_entry(entries, name);
        // Only a page of exactly the content size shrinks to the size of its cell.
        if (!page || page->width != CONTENT_WIDTH || page->height != CONTENT_HEIGHT) {
            *error = "the contact sheet cannot show " + name;
            return false;
        }
        const SheetCell cell = sheet_page_cell(i);
        pic_blit(sheet, shrink(page->pixels, page->width, page->height, SHEET_PAGE_SCALE), cell.x,
                 cell.y);
        label(sheet, cell, labels.pages[static_cast<size_t>(i)]);
    }
    return true;
}

bool draw_places(Picture& sheet, const std::vector<PakSourceEntry>& entries,
                 const SheetLabels& labels, std::string* error) {
    const std::unique_ptr<RawImage> background = decode_entry(entries, BACKGROUND_IMAGE);
    if (!background || background->width != SCREEN_WIDTH || background->height != SCREEN_HEIGHT) {
        *error = std::string("the contact sheet cannot show ") + BACKGROUND_IMAGE;
        return false;
    }
    for (int i = 0; i < GALLERY_SIZE; ++i) {
        const std::string name = entry_name(GALLERY_NAME_FORMAT, i + 1);
        const SheetCell cell = sheet_place_cell(i);
        // A fresh copy for each place, or one photograph would show behind the next.
        std::vector<uint32_t> band = band_of(*background);
        // A missing photograph is an empty place and no error; one that is present but does not
        // decode fails the sheet.
        const bool empty = !find_entry(entries, name);
        if (!empty) {
            const std::unique_ptr<RawImage> photo = decode_entry(entries, name);
            if (!photo || photo->width <= 0 || photo->height <= 0) {
                *error = "the contact sheet cannot show " + name;
                return false;
            }
            place_photo(band, *photo);
        }
        Picture thumbnail = shrink(band.data(), CONTENT_WIDTH, CONTENT_HEIGHT, SHEET_PLACE_SCALE);
        if (empty) {
            // Dimmed before the word is drawn, so that "empty" keeps its full strength, and after
            // shrinking, so that it is set at the sheet's scale.
            for (Rgb& p : thumbnail.px)
                p = p * 0.4f;
            type_draw_centred(thumbnail, style::BODY_BOLD, PLACE_W / 2.0f, PLACE_H / 2.0f + 5,
                              "empty", style::MUTED);
        }
        pic_blit(sheet, thumbnail, cell.x, cell.y);
        label(sheet, cell, labels.places[static_cast<size_t>(i)]);
    }
    return true;
}

} // namespace

std::string entry_name(const char* format, int n) {
    // The format must take exactly one int; a name longer than 31 characters would be cut.
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

int sheet_width() {
    return 2 * MARGIN + PAGE_COLUMNS * PAGE_W + (PAGE_COLUMNS - 1) * PAGE_GAP;
}

// The last row needs no gap under it, so ROW_GAP is taken off again: 1144 + 4 * 122 - 12 + 24 =
// 1644.
int sheet_height() {
    return PLACES_TOP + rows_of(GALLERY_SIZE, PLACE_COLUMNS) * PLACE_STEP - ROW_GAP + MARGIN;
}

// Index 5 is column 1 of row 1: x = 24 + 424 = 448, y = 92 + 257 = 349.
SheetCell sheet_page_cell(int index) {
    return {MARGIN + index % PAGE_COLUMNS * (PAGE_W + PAGE_GAP),
            PAGES_TOP + index / PAGE_COLUMNS * PAGE_STEP, PAGE_W, PAGE_H};
}

SheetCell sheet_place_cell(int index) {
    return {MARGIN + index % PLACE_COLUMNS * (PLACE_W + PLACE_GAP),
            PLACES_TOP + index / PLACE_COLUMNS * PLACE_STEP, PLACE_W, PLACE_H};
}

// *png is untouched when drawing fails and empty when coding fails; *error is written only on
// failure.
bool sheet_make(const std::vector<PakSourceEntry>& entries, const SheetLabels& labels,
                std::vector<uint8_t>* png, std::string* error) {
    Picture sheet = pic_make(sheet_width(), sheet_height(), style::NIGHT);
    draw_heads(sheet);
    if (!draw_pages(sheet, entries, labels, error) || !draw_places(sheet, entries, labels, error))
        return false;
    std::vector<uint32_t> words = pic_pixels(sheet, false);
    // Clears the top byte of each word, leaving the three colour bytes for the encoder.
    for (uint32_t& w : words)
        w &= 0xffffff;
    *png = png_encode(sheet.width, sheet.height, words.data());
    if (png->empty()) {
        *error = "the contact sheet cannot be coded as a PNG";
        return false;
    }
    return true;
}
