// The picture gallery: 38 entries stepped through with wrap-around. Only the picture on show
// and its two visible neighbours stay decoded; a missing neighbour is queued by gallery_show
// and decoded by the next gallery_load_pending, after that frame is on screen.
#include "sections/gallery.h"

#include "render/image_surface.h"
#include "render/screen_layout.h"

#include <cstdint>
#include <cstdio>
#include <memory>

struct PictureEntry {
    char name[256];                      // resource name, NUL-terminated
    int32_t kind;                        // visibility class, see gallery_is_visible
    std::unique_ptr<PixelSurface> image; // decoded picture, null while not loaded
};

constexpr int GALLERY_KIND_FIRST = 2; // kinds 2-5 are shown only while their flag is set
constexpr int GALLERY_KIND_LAST = 5;
constexpr int GALLERY_PENDING_CAPACITY = 2; // one gallery_show queues at most two neighbours

static PictureEntry gallery_entries[GALLERY_SIZE];                    // "1.jpg" to "38.jpg"
static bool kind_enabled[GALLERY_KIND_LAST - GALLERY_KIND_FIRST + 1]; // kinds 2, 3, 4, 5
static int32_t gallery_current = 0;                                   // index of the entry on show
static int gallery_pending[GALLERY_PENDING_CAPACITY]; // entries to decode in the next frame
static int pending_count = 0; // gallery_pending_count: indices waiting in gallery_pending

// Fills the table with its names and kind 1, every picture released.
static void gallery_fill_entries() {
    for (int i = 0; i < GALLERY_SIZE; ++i) {
        std::snprintf(gallery_entries[i].name, sizeof gallery_entries[i].name, GALLERY_NAME_FORMAT,
                      i + 1);
        gallery_entries[i].kind = 1;
        gallery_entries[i].image.reset();
    }
}

[[maybe_unused]] static const bool gallery_entries_filled = (gallery_fill_entries(), true);

static bool gallery_index_valid(int index) {
    return index >= 0 && index < GALLERY_SIZE;
}

bool gallery_is_visible(int index) {
    if (!gallery_index_valid(index))
        return false;
    int kind = gallery_entries[index].kind;
    if (kind >= GALLERY_KIND_FIRST && kind <= GALLERY_KIND_LAST)
        return kind_enabled[kind - GALLERY_KIND_FIRST];
    return true;
}

// Wraps any index into 0..GALLERY_SIZE-1.
static int gallery_wrap(int index) {
    int wrapped = index % GALLERY_SIZE;
    return wrapped < 0 ? wrapped + GALLERY_SIZE : wrapped;
}

// When no entry is visible the search stops after one full round, back where it began.
int gallery_step(int index, bool backward) {
    int d = backward ? -1 : 1;
    int i = gallery_wrap(index);
    for (int tried = 0; tried < GALLERY_SIZE; ++tried) {
        i = gallery_wrap(i + d);
        if (gallery_is_visible(i))
            return i;
    }
    return i;
}

ScreenRect gallery_destination(int w, int h) {
    const ContentBox box = gallery_place(w, h);
    return ScreenRect(box.left, box.top, box.right, box.bottom);
}

static bool gallery_is_queued(int index) {
    for (int slot = 0; slot < pending_count; ++slot)
        if (gallery_pending[slot] == index)
            return true;
    return false;
}

// Keeps only queued entries that are still a missing neighbour of the entry on show. The
// queue is empty here whenever every gallery_show is followed by gallery_load_pending; this
// keeps it small and useful when that is not so.
static void gallery_prune_pending(int next, int previous) {
    int kept = 0;
    for (int slot = 0; slot < pending_count; ++slot) {
        int index = gallery_pending[slot];
        if ((index == next || index == previous) && !gallery_entries[index].image)
            gallery_pending[kept++] = index;
    }
    pending_count = kept;
}

// Queues a neighbour whose picture is missing; never past the end of the queue.
static void gallery_queue(int index) {
    if (gallery_entries[index].image || gallery_is_queued(index))
        return;
    if (pending_count < GALLERY_PENDING_CAPACITY)
        gallery_pending[pending_count++] = index;
}

// Frees every picture but those of current and its two neighbours.
static void gallery_drop_others(int current, int next, int previous) {
    for (int i = 0; i < GALLERY_SIZE; ++i)
        if (i != current && i != next && i != previous)
            gallery_entries[i].image.reset();
}

static void gallery_draw(PixelSurface& surface, const PixelSurface& picture) {
    int w = picture.width();
    int h = picture.height();
    ScreenRect destination = gallery_destination(w, h);
    ScreenRect source(0, 0, w, h);
    picture.copy_area(surface, source, destination);
}

void gallery_show(PixelSurface& surface, int step) {
    if (step != GALLERY_STAY)
        gallery_current = gallery_step(gallery_current, step == GALLERY_PREVIOUS);
    PictureEntry& current = gallery_entries[gallery_current];
    // A picture that failed to load stays empty and is tried again the next time it is shown.
    if (!current.image)
        current.image = load_surface(current.name);

    int next = gallery_step(gallery_current, false);
    int previous = gallery_step(gallery_current, true);
    gallery_prune_pending(next, previous);
    gallery_queue(next);
    gallery_queue(previous);
    gallery_drop_others(gallery_current, next, previous);

    if (current.image)
        gallery_draw(surface, *current.image);
}

void gallery_load_pending() {
    for (int slot = 0; slot < pending_count; ++slot) {
        PictureEntry& entry = gallery_entries[gallery_pending[slot]];
        if (!entry.image)
            entry.image = load_surface(entry.name);
    }
    pending_count = 0;
}

int gallery_current_index() {
    return gallery_current;
}

void gallery_set_current(int index) {
    gallery_current = gallery_wrap(index);
}

bool gallery_has_picture(int index) {
    return gallery_index_valid(index) && gallery_entries[index].image != nullptr;
}

const PixelSurface* gallery_picture(int index) {
    return gallery_index_valid(index) ? gallery_entries[index].image.get() : nullptr;
}

const char* gallery_name(int index) {
    return gallery_index_valid(index) ? gallery_entries[index].name : nullptr;
}

int gallery_cached_count() {
    int count = 0;
    for (const PictureEntry& entry : gallery_entries)
        count += entry.image ? 1 : 0;
    return count;
}

int gallery_pending_count() {
    return pending_count;
}

int gallery_pending_at(int slot) {
    return slot >= 0 && slot < pending_count ? gallery_pending[slot] : -1;
}

int gallery_pending_capacity() {
    return GALLERY_PENDING_CAPACITY;
}

void gallery_set_kind(int index, int kind) {
    if (gallery_index_valid(index))
        gallery_entries[index].kind = kind;
}

void gallery_set_kind_enabled(int kind, bool enabled) {
    if (kind >= GALLERY_KIND_FIRST && kind <= GALLERY_KIND_LAST)
        kind_enabled[kind - GALLERY_KIND_FIRST] = enabled;
}

void gallery_reset() {
    gallery_fill_entries();
    for (bool& flag : kind_enabled)
        flag = false;
    gallery_current = 0;
    pending_count = 0;
}
