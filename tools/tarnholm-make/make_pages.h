// The report's eleven pages typeset in the look in force: a page of text with its photograph,
// caption and pull quote, the closing page after the last one written, and blank pages to
// fill the eleven.
#pragma once

#include "tools/tarnholm-make/make_style.h"
#include "tools/tarnholm-make/make_text.h"

#include <string>

// The box a page's photograph is fitted into, beside the text.
constexpr int PAGE_PHOTO_WIDTH = 212;
constexpr int PAGE_PHOTO_HEIGHT = 200;
// The columns of a page with a photograph or a quote: the text from STYLE_PANEL_LEFT, this
// wide; the aside from PAGE_ASIDE_LEFT, its caption PAGE_CAPTION_WIDTH wide and its quote
// PAGE_PHOTO_WIDTH. A caption under a narrower photograph starts at the photograph and ends
// where the aside's caption ends.
constexpr float PAGE_COLUMN_WIDTH = 456;
constexpr float PAGE_ASIDE_LEFT = 536;
constexpr float PAGE_CAPTION_WIDTH = PAGE_PHOTO_WIDTH + 8;

// Page number (1-11) typeset from its text, with its photograph already fitted into the box
// (null for none). False with "report.txt:LINE: what" in *error when the heading is too wide
// or the text, caption or quote runs past the foot of the page (by how many lines).
bool pages_typeset(const PageText& text, const Picture* photo, int number, Picture* page,
                   std::string* error);
// The page after the last written one: the title, the dates and "the end of the report".
Picture pages_closing(int number);
// A page with the panel and the foot only.
Picture pages_blank(int number);
