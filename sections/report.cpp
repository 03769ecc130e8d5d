// The report pages: eleven surfaces decoded at start-up, shown one at a time.
#include "sections/report.h"

#include "render/image_surface.h"

#include <cstdio>
#include <memory>

static std::unique_ptr<PixelSurface> report_pages[REPORT_PAGE_COUNT]; // null: page not loaded
static int current_page = 0; // index of the page last shown

void report_load() {
    for (int number = 1; number <= REPORT_PAGE_COUNT; ++number) {
        char name[256];
        std::snprintf(name, sizeof name, REPORT_PAGE_NAME_FORMAT, number);
        report_pages[number - 1] = load_surface(name);
    }
}

// The page index that step leads to from current; any unknown step stays.
static int report_step_index(int current, int step) {
    int index = current;
    if (step == REPORT_NEXT)
        index = current + 1;
    else if (step == REPORT_PREVIOUS)
        index = current - 1;
    if (index < 0)
        index += REPORT_PAGE_COUNT;
    return index % REPORT_PAGE_COUNT;
}

void report_show(PixelSurface& target, int step) {
    current_page = report_step_index(current_page, step);
    // A page that could not be loaded draws nothing: the cleared band shows instead.
    if (const PixelSurface* page = report_pages[current_page].get())
        page->copy(target);
}

int report_current_page() {
    return current_page;
}

void report_release() {
    for (auto& page : report_pages)
        page.reset();
    current_page = 0;
}
