/*
 * Turns a report folder into an ordered list of archive entries, then writes the archive and, when
 * asked, a contact sheet. make_and_write settles the date and tests the output paths before the
 * long work, and make_report turns its result into a message and an exit status. Between them
 * make_entries runs one ReportMaker, whose stages pass data on through its members and so depend
 * on their order. Songs, pages and photographs are gathered in lists of their own and joined in
 * load order near the end. The fonts stay open for the whole run and are closed after it.
 */
#include "tools/tarnholm-make/make_build.h"

#include "render/screen_layout.h"
#include "resources/report_contents.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/imagefile/image_write.h"
#include "tools/tarnholm-make/make_art.h"
#include "tools/tarnholm-make/make_budget.h"
#include "tools/tarnholm-make/make_folder.h"
#include "tools/tarnholm-make/make_pages.h"
#include "tools/tarnholm-make/make_photos.h"
#include "tools/tarnholm-make/make_sections.h"
#include "tools/tarnholm-make/make_sheet.h"
#include "tools/tarnholm-make/make_songs.h"
#include "tools/tarnholm-make/make_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr const char* REPORT_FILE = "report.txt";
constexpr const char* CREDITS_FILE = "credits.txt";
constexpr const char* SONGS_FILE = "songs.txt";
constexpr const char* BACKGROUND_FILE = "background.png";
constexpr const char* PHOTOS_FOLDER = "photos";
constexpr const char* SONGS_FOLDER = "songs";
// The photographs' files that the gallery's workers hold at once (each is at most
// FOLDER_PICTURE_LIMIT); their decoding has a budget of IMAGE_MEMORY_LIMIT besides.
constexpr uint64_t PHOTO_FILES_BUDGET = uint64_t{256} << 20;

// Every entry made here has an empty extra text. The bytes are moved in, so a caller that passes
// its vector with std::move gives it up.
PakSourceEntry entry(std::string name, std::vector<uint8_t> bytes, PackMethod method) {
    return PakSourceEntry{std::move(name), "", std::move(bytes), method};
}

// A picture shown with its top-left corner at (x, y) of the screen, as a 24-bit Targa.
std::vector<uint8_t> targa(const Picture& picture, int x, int y) {
    const std::vector<uint32_t> pixels = pic_pixels(picture, true, x, y);
    return tga_encode(picture.width, picture.height, 24, pixels.data());
}

std::vector<uint8_t> flare_targa(int index) {
    int size = 0;
    // art_flare also sets size, so it has to run before size is used as both width and height.
    const std::vector<uint32_t> pixels = art_flare(index, &size);
    return tga_encode(size, size, 32, pixels.data());
}

// The name without its folder and last extension.
std::string stem(const std::string& name) {
    // "songs/2 kav_dot.xm" gives "2 kav_dot". A name whose last dot is its first character, such
    // as ".xm", is kept whole so that the result is not empty.
    const size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// places(38, 38) gives "place 38" and places(31, 38) gives "places 31 to 38".
std::string places(int first, int last) {
    return first == last ? "place " + std::to_string(first)
                         : "places " + std::to_string(first) + " to " + std::to_string(last);
}

// The state of one run. It is meant to be run once, since run moves the finished entries out, and
// it keeps a reference to the request, which must outlive it.
class ReportMaker {
public:
    ReportMaker(const MakeRequest& request, FILE* progress, FILE* messages)
        : request_(request), folder_(request.folder), progress_(progress), messages_(messages) {}

    // Runs the stages until one returns false; that stage has by then left its reason in *error.
    // *entries is assigned on success alone, so a failure leaves the caller's list as it was.
    bool run(std::vector<PakSourceEntry>* entries, std::string* error,
             std::vector<uint8_t>* sheet) {
        error_ = error;
        // The cheap checks of the author's text come before the photographs' long work.
        try {
            // The order matters beyond speed: the texts fill the look that read_background puts in
            // force, the pages are drawn in that look, the artwork needs the songs, pages and
            // photographs, and the sheet is drawn from the finished entries.
            if (!read_texts() || !open_fonts() || !read_background() || !make_pages() ||
                !read_songs() || !make_photos() || !make_artwork() || !make_sheet(sheet))
                return false;
        } catch (const std::bad_alloc&) {
            // input_ and work_ name the last step begun, as in "FOLDER/report.txt: not enough
            // memory to typeset it". The gallery's workers catch their own, because an exception
            // cannot cross from their threads to here.
            return fail(input_ + ": not enough memory to " + work_);
        }
        *entries = std::move(entries_);
        return true;
    }

private:
    bool fail(const std::string& what) {
        *error_ = what;
        return false;
    }
    void step(const char* what, const std::string& count) {
        std::fprintf(progress_, "%-9s %s\n", what, text_printable(count).c_str());
    }
    void warn(const std::string& what) {
        std::fprintf(messages_, "tarnholm-make: warning: %s\n", text_printable(what).c_str());
    }
    // The file at hand and what is done with it, for a failure to find memory.
    void working_on(const std::string& name, const char* work) {
        // Call it before a step that may need much memory, or the message would name the step
        // before.
        input_ = at(name);
        work_ = work;
    }
    // The path as messages show it; reading goes through folder_ with the bare name.
    std::string at(const std::string& name) const { return folder_.path() + "/" + name; }

    // A text file of the folder; false for a missing required one or one that cannot be read
    // or is not UTF-8.
    bool read_text(const char* name, bool required, std::string* text) {
        // A missing optional file counts as success and leaves *text empty, so the parsers run on
        // an empty text instead of needing a case of their own.
        if (!required && !folder_.has(name))
            return true;
        working_on(name, "read it");
        std::vector<uint8_t> bytes;
        std::string why;
        if (!folder_.read(name, FolderFile::Text, &bytes, &why))
            return fail(at(name) + ": " + why);
        text->assign(bytes.begin(), bytes.end());
        // Given error_ directly, so the check words its own failure.
        return text_check_utf8(*text, name, error_);
    }

    // Reads all three texts before parsing any, then copies the report's header into look_. The
    // look is not in force yet, as read_background may still add a picture to it.
    bool read_texts() {
        std::string report, credits, songs;
        if (!read_text(REPORT_FILE, true, &report) || !read_text(CREDITS_FILE, false, &credits) ||
            !read_text(SONGS_FILE, false, &songs))
            return false;
        if (!text_parse_report(report, &report_, error_) ||
            !text_parse_credits(credits, &credits_, error_) ||
            !text_parse_songs(songs, &song_texts_, error_))
            return false;
        if (!folder_.has(CREDITS_FILE))
            warn("no credits.txt: the credits page has its heading only");
        step("text", std::to_string(report_.pages.size()) + "/" +
                         std::to_string(REPORT_PAGE_COUNT) + " pages, " +
                         std::to_string(credits_.lines.size()) + " credits");
        look_.title = report_.header.title;
        look_.subtitle = report_.header.subtitle;
        look_.dates = report_.header.dates;
        // Without a footer of its own the report shows its title there.
        look_.footer = report_.header.footer.empty() ? report_.header.title : report_.header.footer;
        // Without an accent in the header, look_ keeps the one it was built with.
        if (report_.header.has_accent)
            look_.accent = accent_from(report_.header.accent);
        return true;
    }

    // Must come before anything is typeset. The matching type_close is in make_entries, so it is
    // also reached when a later stage returns false.
    bool open_fonts() {
        std::string why;
        if (!type_open(request_.font_dir, &why))
            return fail(why);
        return true;
    }

    // A picture of the folder decoded for a box (pages and the background, one at a time).
    bool read_picture(const std::string& name, int box_w, int box_h, Image8* image,
                      std::string* why) {
        // Set before the read, so a lack of memory while reading the file is also reported under
        // its name.
        working_on(name, "decode it");
        std::vector<uint8_t> bytes;
        return folder_.read(name, FolderFile::Picture, &bytes, why) &&
               image_decode(bytes, box_w, box_h, image, why);
    }

    bool read_background() {
        // The picture is optional. When it is there, its size must match the screen exactly:
        // another size is an error, not something to scale.
        if (folder_.has(BACKGROUND_FILE)) {
            std::string why;
            Image8 image;
            if (!read_picture(BACKGROUND_FILE, SCREEN_WIDTH, SCREEN_HEIGHT, &image, &why))
                return fail(at(BACKGROUND_FILE) + ": " + why);
            if (image.width != SCREEN_WIDTH || image.height != SCREEN_HEIGHT)
                return fail(at(BACKGROUND_FILE) + ": " + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + ", not " + std::to_string(SCREEN_WIDTH) +
                            " x " + std::to_string(SCREEN_HEIGHT));
            look_.background = image_to_picture(image);
        }
        // Done with or without a picture, and once look_ is complete, since the drawing that
        // follows uses the look in force and not look_ itself.
        look_set(look_);
        return true;
    }

    // ---- the gallery ----

    bool make_photos() {
        // Turns the listed photographs into gallery entries. More than GALLERY_SIZE is an error,
        // while fewer leave the last places empty with a warning.
        std::vector<std::string> names;
        std::string why;
        if (!folder_.list(PHOTOS_FOLDER, &names, &why))
            return fail(at(PHOTOS_FOLDER) + ": " + why);
        if (static_cast<int>(names.size()) > GALLERY_SIZE)
            return fail(at(PHOTOS_FOLDER) + ": " + std::to_string(names.size()) +
                        " photographs; the gallery holds " + std::to_string(GALLERY_SIZE));
        // Made once before the workers start and then only read, so they can share it without a
        // lock. The mask clears the top byte and keeps the 24 bits of colour.
        std::vector<uint32_t> band = pic_pixels(style_band(), true, 0, CONTENT_TOP);
        for (uint32_t& word : band)
            word &= 0xffffff;
        // Every photograph on its own, on up to eight processors: decoding them is most of the
        // tool's time. Each worker holds its file's bytes, then its decoding's memory, from the
        // budgets, so large pictures are decoded fewer at a time. The first failure in the
        // gallery's order is the one reported.
        MemoryBudget files(PHOTO_FILES_BUDGET), decoding(IMAGE_MEMORY_LIMIT);
        // Both lists get their full size before any worker starts and do not grow after. Each
        // worker writes at the index it claimed and nowhere else, which needs no lock and keeps
        // the gallery's order whichever photograph is done first.
        std::vector<std::vector<uint8_t>> jpegs(names.size());
        std::vector<std::string> failures(names.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            // next++ hands each index to one worker. With three names the claims 0, 1 and 2 do the
            // work, and every later claim ends its worker's loop.
            for (size_t i; (i = next++) < names.size();)
                failures[i] = gallery_photo(names[i], band, files, decoding, &jpegs[i]);
        };
        // Returns after all workers have ended, which is what lets them use this method's locals
        // by reference and lets the loop below read the results.
        run_workers(work);
        for (size_t i = 0; i < names.size(); ++i) {
            if (!failures[i].empty())
                return fail(failures[i]);
            // Places count from 1, so names[0] becomes place 1. The entry is stored, since JPEG
            // data is already compressed.
            photos_.push_back(entry(entry_name(GALLERY_NAME_FORMAT, static_cast<int>(i) + 1),
                                    std::move(jpegs[i]), PackMethod::Stored));
        }
        // Kept for the contact sheet, which labels each place with its source's name.
        photo_names_ = names;
        const int count = static_cast<int>(names.size());
        if (count < GALLERY_SIZE)
            warn(std::to_string(count) + " photographs: gallery " +
                 places(count + 1, GALLERY_SIZE) + " stay empty (the viewer shows the background)");
        step("photos", std::to_string(count) + "/" + std::to_string(GALLERY_SIZE));
        return true;
    }

    // Runs work on this thread and on as many helpers (up to seven) as the system gives.
    static void run_workers(const std::function<void()>& work) {
        std::vector<std::thread> helpers;
        // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1, so
        // no helper is started. With 4 processors there are three helpers beside this thread, with
        // 16 there are seven.
        const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        try {
            while (helpers.size() + 1 < wanted)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones made share the work.
        }
        // This thread works too, so everything is done even when no helper could be started.
        work();
        // A thread destroyed while still joinable ends the program, so each one is joined before
        // the vector goes.
        for (std::thread& helper : helpers)
            helper.join();
    }

    // The gallery's JPEG of one photograph in *jpeg; "" when made, else the failure. Reads
    // only what the other photographs' workers read too.
    std::string gallery_photo(const std::string& name, const std::vector<uint32_t>& band,
                              MemoryBudget& files, MemoryBudget& decoding,
                              std::vector<uint8_t>* jpeg) const {
        // Failures are returned as text and not put in error_, which several workers would
        // otherwise write at once. Nothing of the object is changed, as const says.
        const std::string failed = at(name) + ": ";
        try {
            // Held until this method returns, so it covers the decoding too. File bytes are taken
            // first and decoding memory second, and the latter is given back inside decode_photo.
            // A worker holding decoding memory thus does not wait for file bytes, and the two
            // budgets cannot lock each other up.
            const BudgetShare file_share(
                files, std::min<uint64_t>(folder_.size_of(name), FOLDER_PICTURE_LIMIT));
            std::vector<uint8_t> bytes;
            std::string why;
            if (!folder_.read(name, FolderFile::Picture, &bytes, &why))
                return failed + why;
            // The two bytes tested below are the marker every JPEG starts with. The decoding that
            // follows serves as a check: with a null band decode_photo makes no JPEG, so it may be
            // given a null jpeg, and the original bytes are moved out unchanged.
            if (report_.header.keep_photos) {
                // Stored as given, so it must be a JPEG the viewer decodes whole; decoding it
                // at an eighth of its size reads every byte of it all the same.
                if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8)
                    return failed + "not a JPEG, and 'photos: keep' stores the files as they are";
                if (!decode_photo(bytes, 1, 1, decoding, nullptr, nullptr, &why))
                    return failed + why;
                *jpeg = std::move(bytes);
                return "";
            }
            if (!decode_photo(bytes, CONTENT_WIDTH, CONTENT_HEIGHT, decoding, &band, jpeg, &why))
                return failed + why;
            return "";
        } catch (const std::bad_alloc&) {
            // Caught here because an exception leaving a helper's function would end the program.
            // The photograph fails like any other and the rest go on.
            return failed + IMAGE_OUT_OF_MEMORY;
        }
    }

    // Decodes the picture into the box once the memory it needs is held; with band given, the
    // gallery's JPEG of it goes to *jpeg.
    static bool decode_photo(const std::vector<uint8_t>& bytes, int box_w, int box_h,
                             MemoryBudget& decoding, const std::vector<uint32_t>* band,
                             std::vector<uint8_t>* jpeg, std::string* why) {
        // The probe tells how much memory the decoding will need for this box, so the wait for it
        // comes before the memory is used.
        ImageProbe probe;
        if (!image_probe(bytes, box_w, box_h, &probe, why))
            return false;
        // Declared before image, so it is destroyed after it: the bytes go back to the budget once
        // the picture's own memory is free. The making of the JPEG falls within the share as well.
        const BudgetShare share(decoding, probe.memory);
        Image8 image;
        if (!image_decode(bytes, box_w, box_h, &image, why))
            return false;
        if (band)
            *jpeg = photos_gallery_jpeg(image, *band);
        return true;
    }

    // ---- the songs ----

    bool read_songs() {
        // The place in the list ties everything together: file i takes song_texts_[i] and the name
        // SONG_RESOURCES[i]. This relies on song_texts_ having an element for each of the
        // SONG_COUNT songs.
        std::vector<std::string> names;
        std::string why;
        if (!folder_.list(SONGS_FOLDER, &names, &why))
            return fail(at(SONGS_FOLDER) + ": " + why);
        if (static_cast<int>(names.size()) > SONG_COUNT)
            return fail(at(SONGS_FOLDER) + ": " + std::to_string(names.size()) +
                        " songs; the report plays " + std::to_string(SONG_COUNT));
        for (size_t i = 0; i < names.size(); ++i) {
            working_on(names[i], "load it");
            std::vector<uint8_t> bytes;
            SongFacts facts;
            if (!folder_.read(names[i], FolderFile::Song, &bytes, &why) ||
                !songs_inspect(bytes, &facts, &why))
                return fail(at(names[i]) + ": " + why);
            SongText& text = song_texts_[i];
            // A title from songs.txt keeps its own artist, even an empty one. Without a title both
            // come from the module, and a module without a title is called by its file: "songs/2
            // kav_dot.xm" becomes "2 kav_dot".
            if (text.title.empty()) {
                text.title = facts.title.empty() ? stem(names[i]) : facts.title;
                text.artist = facts.artist;
            }
            // The bytes are moved away here, so the inspection has to come first.
            songs_.push_back(entry(SONG_RESOURCES[i], std::move(bytes), PackMethod::Zlib));
        }
        // Clears the texts of songs that have no file, so that the music page is not given titles
        // for them. With one song, elements 1 and 2 are cleared.
        for (size_t i = names.size(); i < static_cast<size_t>(SONG_COUNT); ++i)
            song_texts_[i] = SongText{};
        warn_missing_songs(static_cast<int>(names.size()));
        step("songs", std::to_string(names.size()) + "/" + std::to_string(SONG_COUNT));
        return true;
    }

    void warn_missing_songs(int count) {
        if (count == 0)
            warn("no songs: the report is silent");
        else if (count == 1)
            warn("one song: the key 2 and Tab on the music page stop the music");
        else if (count == 2)
            warn("two songs: Tab on the music page (the hidden third song) stops the music");
    }

    // ---- the pages ----

    bool page_photo(const PageText& text, Picture* photo, bool* has_photo) {
        *has_photo = !text.photo.empty();
        // A page without a photo is no failure: the result is true with *has_photo false, and the
        // caller then typesets the text alone.
        if (!*has_photo) {
            if (!text.caption.empty())
                warn("report.txt:" + std::to_string(text.caption_line) +
                     ": a caption without a photo is not shown");
            return true;
        }
        const std::string line = "report.txt:" + std::to_string(text.photo_line) + ": ";
        // The name comes from the author's text, so it is first checked to lie inside the folder
        // and only then looked up.
        if (!folder_name_inside(text.photo))
            return fail(line + "the photo '" + text.photo + "' is not a file inside the folder");
        if (!folder_.has(text.photo))
            return fail(line + "the photo '" + text.photo + "' is not in the folder");
        std::string why;
        Image8 image;
        if (!read_picture(text.photo, PAGE_PHOTO_WIDTH, PAGE_PHOTO_HEIGHT, &image, &why))
            return fail(line + text.photo + ": " + why);
        // The smaller ratio makes the whole photo fit. In a box of 200 x 150, a photo of 400 x 200
        // has the ratios 0.5 and 0.75 and becomes 200 x 100; one of 100 x 50 is enlarged to the
        // same size.
        const double scale = std::min(static_cast<double>(PAGE_PHOTO_WIDTH) / image.width,
                                      static_cast<double>(PAGE_PHOTO_HEIGHT) / image.height);
        // Adding 0.5 rounds to the nearest pixel. The clamp keeps a very thin photo at least one
        // pixel wide and stops rounding from passing the box.
        const int w = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, PAGE_PHOTO_WIDTH);
        const int h =
            std::clamp(static_cast<int>(image.height * scale + 0.5), 1, PAGE_PHOTO_HEIGHT);
        *photo = image_to_picture(image_resize(image, w, h));
        return true;
    }

    // Makes REPORT_PAGE_COUNT pages whatever the text holds. With 8 written of 11, pages 1 to 8
    // are typeset, page 9 is the closing page, and 10 and 11 are blank. With all 11 written there
    // is no closing page.
    bool make_pages() {
        const int written = static_cast<int>(report_.pages.size());
        for (int n = 1; n <= REPORT_PAGE_COUNT; ++n) {
            // Set again for each page, because reading a page's photo leaves that photo's name in
            // its place.
            working_on(REPORT_FILE, "typeset it");
            Picture page;
            if (n <= written) {
                const PageText& text = report_.pages[static_cast<size_t>(n - 1)];
                Picture photo;
                bool has_photo = false;
                if (!page_photo(text, &photo, &has_photo) ||
                    !pages_typeset(text, has_photo ? &photo : nullptr, n, &page, error_))
                    return false;
            } else {
                page = n == written + 1 ? pages_closing(n) : pages_blank(n);
            }
            pages_.push_back(entry(entry_name(REPORT_PAGE_NAME_FORMAT, n),
                                   targa(page, 0, CONTENT_TOP), PackMethod::Lzw));
        }
        std::string count =
            std::to_string(REPORT_PAGE_COUNT) + "/" + std::to_string(REPORT_PAGE_COUNT);
        // With 8 pages written this adds "(8 written, the closing page, 2 blank)", from 11 - 8 - 1
        // = 2. With 10 written the blank part is left out.
        if (written < REPORT_PAGE_COUNT)
            count += " (" + std::to_string(written) + " written, the closing page" +
                     (written + 1 < REPORT_PAGE_COUNT
                          ? ", " + std::to_string(REPORT_PAGE_COUNT - written - 1) + " blank"
                          : std::string()) +
                     ")";
        step("pages", count);
        return true;
    }

    // ---- the artwork, and every entry in the viewer's load order ----

    bool make_artwork() {
        // The credits are made first although they are packed late: they are the one picture here
        // that can report a failure, and it comes before any artwork is drawn.
        working_on(CREDITS_FILE, "typeset it");
        Picture credits;
        if (!sections_credits(credits_, &credits, error_))
            return false;
        // From here on the order of the calls is the order of the entries in the archive, so
        // moving a line changes what the viewer meets first.
        entries_.push_back(
            entry(BACKGROUND_IMAGE, targa(art_background(), 0, 0), PackMethod::Zlib));
        for (int i = 0; i < FLARE_COUNT; ++i)
            entries_.push_back(entry(FLARE_IMAGES[i], flare_targa(i), PackMethod::Zlib));
        entries_.push_back(
            entry(LOADING_IMAGE, targa(art_loading(), 0, CONTENT_TOP), PackMethod::Zlib));
        // i is the button's own index, not its turn in the loading; the name, the picture and the
        // place must all use it.
        for (int i : MENU_LOAD_ORDER)
            entries_.push_back(entry(MENU_HIGHLIGHT_IMAGES[i],
                                     targa(art_hilite(i), MENU_PLACES[i].x, MENU_PLACES[i].y),
                                     PackMethod::Zlib));
        // The second argument is true when all the songs are there.
        const Picture music = sections_music(song_texts_, songs_.size() == SONG_COUNT);
        entries_.push_back(entry(MUSIC_IMAGE, targa(music, 0, CONTENT_TOP), PackMethod::Zlib));
        // Moves the elements, not the vector: songs_ keeps its length but its entries are emptied.
        // The same goes for pages_ and photos_ below, and none of the three is read after this.
        std::move(songs_.begin(), songs_.end(), std::back_inserter(entries_));
        std::move(pages_.begin(), pages_.end(), std::back_inserter(entries_));
        entries_.push_back(
            entry(INSTRUCTIONS_IMAGE, targa(art_instructions(), 0, CONTENT_TOP), PackMethod::Lzw));
        entries_.push_back(entry(CREDITS_IMAGE, targa(credits, 0, CONTENT_TOP), PackMethod::Zlib));
        std::move(photos_.begin(), photos_.end(), std::back_inserter(entries_));
        step("artwork", "background, 3 flares, 4 buttons, loading, instructions, credits, music");
        return true;
    }

    // ---- the contact sheet ----

    bool make_sheet(std::vector<uint8_t>* sheet) {
        // A null sheet means none was asked for, which is a success.
        if (!sheet)
            return true;
        // Set directly, not through working_on, which would put the report folder's path in front
        // of the sheet's own.
        input_ = request_.sheet;
        work_ = "draw it";
        SheetLabels labels;
        const int written = static_cast<int>(report_.pages.size());
        // One label a page, then the credits and the music; the number of labels stays the same
        // however many pages are written.
        for (int n = 1; n <= REPORT_PAGE_COUNT; ++n)
            labels.pages.push_back(std::to_string(n) + " \u00b7 " +
                                   (n <= written ? report_.pages[static_cast<size_t>(n - 1)].heading
                                    : n == written + 1 ? "the closing page"
                                                       : "blank"));
        labels.pages.push_back("credits");
        labels.pages.push_back("music");
        for (int n = 1; n <= GALLERY_SIZE; ++n) {
            const size_t i = static_cast<size_t>(n - 1);
            // Drops the folder: "photos/a.jpg" is shown as "a.jpg". Without a slash, find gives
            // npos, and npos + 1 wraps to 0, which keeps the whole name.
            labels.places.push_back(std::to_string(n) + " \u00b7 " +
                                    (i < photo_names_.size()
                                         ? photo_names_[i].substr(photo_names_[i].find('/') + 1)
                                         : "empty"));
        }
        return sheet_make(entries_, labels, sheet, error_);
    }

    const MakeRequest& request_;
    ReportFolder folder_;
    FILE* progress_;
    FILE* messages_;
    // Points to the caller's string from the start of run on; the stages that can fail write their
    // reason through it, so they cannot be called before run.
    std::string* error_ = nullptr;
    ReportText report_;
    CreditsText credits_;
    std::vector<SongText> song_texts_; // songs 1 to 3; the title from songs.txt or the module
    Look look_;
    std::vector<PakSourceEntry> photos_, songs_, pages_; // made in this order, packed in another
    // The entries in load order, filled by make_artwork, read by make_sheet and then moved out by
    // run.
    std::vector<PakSourceEntry> entries_;
    std::vector<std::string> photo_names_; // the gallery's sources, in its order
    std::string input_ = "the report";     // what a failure to find memory names
    std::string work_ = "make it";
};

} // namespace

bool make_entries(const MakeRequest& request, std::vector<PakSourceEntry>* entries,
                  std::string* error, FILE* progress, FILE* messages, std::vector<uint8_t>* sheet) {
    // The maker is a temporary and is gone before type_close, so nothing of it is left when the
    // fonts are closed.
    const bool ok = ReportMaker(request, progress, messages).run(entries, error, sheet);
    type_close();
    return ok;
}

namespace {

// The files make_report writes, each checked before the work and written after it.
struct Output {
    std::string path;
    const char* what; // for the progress line
};

// The archive comes before the sheet. A dry run with a sheet lists the sheet alone; a dry run
// without one lists nothing, so no path is checked and no file written.
std::vector<Output> outputs_of(const MakeRequest& request) {
    std::vector<Output> outputs;
    if (!request.dry_run)
        outputs.push_back(
            {request.output.empty() ? request.folder + "/data.vsk" : request.output, "archive"});
    if (!request.sheet.empty())
        outputs.push_back({request.sheet, "sheet"});
    return outputs;
}

size_t unpacked_bytes(const std::vector<PakSourceEntry>& entries) {
    size_t bytes = 0;
    for (const PakSourceEntry& e : entries)
        bytes += e.bytes.size();
    return bytes;
}

// What the contact sheet shows, for its progress line.
std::string sheet_summary(const std::vector<PakSourceEntry>& entries) {
    // Counts the gallery places that have an entry by looking for each place's name; any_of adds 1
    // when it is found and 0 when not.
    int photos = 0;
    for (int n = 1; n <= GALLERY_SIZE; ++n)
        photos += std::any_of(entries.begin(), entries.end(), [&](const PakSourceEntry& e) {
            return e.name == entry_name(GALLERY_NAME_FORMAT, n);
        });
    return std::to_string(REPORT_PAGE_COUNT) + " pages, credits, music, " +
           std::to_string(GALLERY_SIZE) + " gallery places (" + std::to_string(photos) +
           " photographs)";
}

// Makes and writes everything; false with the failure in *error.
bool make_and_write(const MakeRequest& request, FILE* progress, FILE* messages,
                    std::string* error) {
    // The date and the paths are settled first, so a bad SOURCE_DATE_EPOCH or a path that cannot
    // be written fails at once and not after the photographs are decoded. The sheet passes the
    // archive's path check because both are written with FileWrite::Replace.
    const std::vector<Output> outputs = outputs_of(request);
    PakDate date{};
    if (!pak_build_date(&date, error))
        return false;
    for (const Output& output : outputs)
        if (!pak_can_write_archive(output.path.c_str(), error))
            return false;
    std::vector<PakSourceEntry> entries;
    std::vector<uint8_t> sheet;
    // The null pointer is how make_entries learns that no sheet is wanted.
    if (!make_entries(request, &entries, error, progress, messages,
                      request.sheet.empty() ? nullptr : &sheet))
        return false;
    // Decimal megabytes of the entries before packing: 12,345,678 bytes are shown as 12.3 MB.
    const double megabytes = static_cast<double>(unpacked_bytes(entries)) / 1e6;
    if (request.dry_run)
        std::fprintf(progress, "%-9s no archive written (--dry-run): %zu entries, %.1f MB\n",
                     "checked", entries.size(), megabytes);
    // Written one after the other: when the sheet fails, the archive written before it stays.
    for (const Output& output : outputs) {
        const char* path = output.path.c_str();
        const std::string shown = text_printable(output.path);
        // ReportMaker's own catch no longer applies here, and building the archive needs memory
        // for the packed bytes beside the entries.
        try {
            // what is a plain pointer; the std::string makes this compare the text and not the
            // addresses.
            if (output.what == std::string("sheet")) {
                std::string why;
                if (!file_write_bytes(path, sheet.data(), sheet.size(), FileWrite::Replace, &why)) {
                    *error = output.path + ": " + why;
                    return false;
                }
                std::fprintf(progress, "%-9s %s: %s\n", "sheet", shown.c_str(),
                             sheet_summary(entries).c_str());
            } else {
                if (!pak_write_archive(path, entries, date, error))
                    return false;
                std::fprintf(progress, "%-9s %s: %zu entries, %.1f MB unpacked\n", "archive",
                             shown.c_str(), entries.size(), megabytes);
            }
        } catch (const std::bad_alloc&) {
            *error = output.path + ": not enough memory to write it";
            return false;
        }
    }
    return true;
}

} // namespace

// The one place where a failure is printed, and any failure gives 1. Warnings were printed as they
// arose and do not change the status.
int make_report(const MakeRequest& request, FILE* progress, FILE* messages) {
    std::string error;
    if (!make_and_write(request, progress, messages, &error)) {
        std::fprintf(messages, "tarnholm-make: %s\n", text_printable(error).c_str());
        return 1;
    }
    return 0;
}
