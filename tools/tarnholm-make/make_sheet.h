// The contact sheet: the report as its reader will see it, on one picture for its author to
// look at instead of walking the viewer. Under the report's title come the eleven pages, the
// credits and the music page at half size, four to a row; then the gallery's 38 places at a
// fifth of their size, ten to a row, each photograph on the content band where the viewer puts
// it and each empty place dimmed and marked "empty". A label under every picture names it.
// The pictures are the archive's own entries, decoded by the viewer's own decoders, and drawn
// in the look in force (make_style.h).
#pragma once

#include "resources/report_contents.h"
#include "tools/pak_writer/pak_writer.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int SHEET_PAGE_SCALE = 2;  // a page's thumbnail is its 2 x 2 blocks averaged
constexpr int SHEET_PLACE_SCALE = 5; // a gallery place's, its 5 x 5 blocks
constexpr int SHEET_PAGE_COUNT = REPORT_PAGE_COUNT + 2; // the pages, the credits, the music

// Where a thumbnail sits on the sheet; its label is under it.
struct SheetCell {
    int x = 0, y = 0, width = 0, height = 0;
};
// The entry name a numbered format gives: ("page%02d.tga", 3) is "page03.tga". The builder
// names the entries so, and the sheet finds them so.
std::string entry_name(const char* format, int n);

int sheet_width();
int sheet_height();
// Thumbnail index: 0-10 the pages, 11 the credits, 12 the music page.
SheetCell sheet_page_cell(int index);
// Gallery place index, 0-37.
SheetCell sheet_place_cell(int index);

struct SheetLabels {
    std::vector<std::string> pages;  // SHEET_PAGE_COUNT labels
    std::vector<std::string> places; // GALLERY_SIZE labels
};

// The sheet as a PNG, drawn from the archive's entries. False (reason in *error) when an entry
// it shows is missing or cannot be decoded.
bool sheet_make(const std::vector<PakSourceEntry>& entries, const SheetLabels& labels,
                std::vector<uint8_t>* png, std::string* error);
