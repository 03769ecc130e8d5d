// The report section: eleven pre-rendered pages, turned with wrap-around.
#pragma once

#include "platform/ptc.h"
#include "resources/report_contents.h"

constexpr int REPORT_STAY = 0;
constexpr int REPORT_NEXT = 1;
constexpr int REPORT_PREVIOUS = 2;

// Loads "page01.tga" to "page11.tga"; a page that cannot be loaded stays empty.
void report_load();
// Steps the current page and draws it whole onto target (nothing for an empty page).
void report_show(PixelSurface& target, int step);
// Index 0-10 of the page last shown.
int report_current_page();
// Releases the pages and returns to page 1 (tests).
void report_release();
