// The tour's stops and the keys that lead from one to the next.
#include "app/tour.h"

#include "app/main_loop.h"
#include "app/screen.h"
#include "platform/perf_counter.h"
#include "resources/resource_loader.h"
#include "sections/gallery.h"
#include "sections/report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

bool tour_parse_seconds(const std::string& text, int64_t* ms) {
    size_t digits = 0, point = 0;
    for (char c : text) {
        if (c == '.')
            ++point;
        else if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else
            return false;
    }
    if (digits == 0 || point > 1 || text.front() == '.' || text.back() == '.')
        return false;
    const double seconds = std::strtod(text.c_str(), nullptr);
    if (!(seconds <= 86400.0))
        return false;
    *ms = std::llround(seconds * 1000.0);
    return true;
}

int64_t tour_photo_ms(int64_t page_ms) {
    return page_ms / 2;
}

int64_t TourClock::ms() {
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    if (!started_) {
        QueryPerformanceFrequency(&frequency_);
        start_ = now;
        started_ = true;
    }
    return (now - start_) * 1000 / std::max<int64_t>(frequency_, 1);
}

int64_t tour_frames_until(int64_t ms, int rate) {
    // After the present of frame tick (the loading screen is tick 0) the clock reads
    // tick * 1000 / rate; the Escape goes in at the first tick that reads ms or more.
    int64_t tick = ms * rate / 1000;
    while (tick * 1000 / rate < ms)
        ++tick;
    return tick + 1;
}

// The gallery entries the tour shows: those on view whose photograph the report holds.
static std::vector<int> tour_pictures() {
    std::vector<int> shown;
    for (int i = 0; i < GALLERY_SIZE; ++i)
        if (gallery_is_visible(i) && resource_exists(gallery_name(i)))
            shown.push_back(i);
    return shown;
}

// Presses of Right (or Left, where that way is shorter) from entry from to entry to, stepping as
// the gallery does; none when it never gets there.
static std::vector<int> gallery_walk(int from, int to) {
    int forward = 0, backward = 0;
    for (int at = from; at != to && forward <= GALLERY_SIZE; ++forward)
        at = gallery_step(at, false);
    for (int at = from; at != to && backward <= GALLERY_SIZE; ++backward)
        at = gallery_step(at, true);
    if (forward > GALLERY_SIZE && backward > GALLERY_SIZE)
        return {};
    return forward <= backward ? std::vector<int>(forward, KEY_RIGHT)
                               : std::vector<int>(backward, KEY_LEFT);
}

std::vector<int> tour_keys_to(int section, int index) {
    std::vector<int> keys;
    int at = main_loop_current_section();
    if (at == SECTION_HELP) {
        keys.push_back(KEY_ENTER); // any key leaves the instructions; Enter means nothing else
        at = main_loop_remembered_section();
    }
    if (section == SECTION_HELP) {
        keys.push_back(KEY_F1);
        return keys;
    }
    for (; at < section; ++at)
        keys.push_back(KEY_DOWN);
    for (; at > section; --at)
        keys.push_back(KEY_UP);
    if (section == SECTION_REPORT) {
        const int rights = (index - report_current_page() + REPORT_PAGE_COUNT) % REPORT_PAGE_COUNT;
        keys.insert(keys.end(), rights, KEY_RIGHT);
    } else if (section == SECTION_PICTURES) {
        const std::vector<int> walk = gallery_walk(gallery_current_index(), index);
        keys.insert(keys.end(), walk.begin(), walk.end());
    }
    return keys;
}

Tour::Tour(int64_t page_ms, bool once) : page_ms_(page_ms), once_(once) {}

// The instructions, then a pass: every page, the photographs, the credits and the music page.
void Tour::plan_stops() {
    stops_.push_back({SECTION_HELP, 0, page_ms_});
    for (int page = 0; page < REPORT_PAGE_COUNT; ++page)
        stops_.push_back({SECTION_REPORT, page, page_ms_});
    for (int picture : tour_pictures())
        stops_.push_back({SECTION_PICTURES, picture, tour_photo_ms(page_ms_)});
    stops_.push_back({SECTION_CREDITS, 0, page_ms_});
    stops_.push_back({SECTION_MUSIC, 0, page_ms_});
    stop_ends_ = stops_[0].ms;
    planned_ = true;
}

int64_t Tour::pass_ms() {
    if (!planned_)
        plan_stops();
    int64_t total = 0;
    for (const Stop& stop : stops_)
        total += stop.ms;
    return total;
}

// The walk to the next stop, from where the viewer is now; a single pass ends with Escape.
void Tour::begin_next_stop() {
    ++current_;
    if (current_ == stops_.size()) {
        if (once_) {
            pending_ = {KEY_ESCAPE};
            ended_ = true;
            return;
        }
        current_ = 1; // the instructions open the first pass only
    }
    const Stop& stop = stops_[current_];
    pending_ = tour_keys_to(stop.section, stop.index);
    std::reverse(pending_.begin(), pending_.end());
    stop_ends_ += stop.ms;
}

bool Tour::next_key(int* code) {
    if (!planned_)
        plan_stops();
    const int64_t now = clock_.ms();
    if (pending_.empty() && !ended_ && now >= stop_ends_)
        begin_next_stop();
    if (pending_.empty())
        return false;
    *code = pending_.back();
    pending_.pop_back();
    return true;
}
