/*
 * Turns a folder of texts, photographs and songs into the entries of an archive and writes it.
 * make_report settles the date, gets the entries from make_entries and writes them; make_entries
 * runs one ReportMaker, whose stages stop at the first failure and leave the reason in a shared
 * error string. The order of the stages matters: the texts give the look, the look must be set
 * before anything is drawn, and song titles must be settled before the music page. Pages, songs
 * and photographs wait in their own lists until the last stage packs them with the artwork.
 */
#include "tools/tarnholm-make/make_build.h"

#include "render/screen_layout.h"
#include "resources/report_contents.h"
#include "tools/imagefile/image_write.h"
#include "tools/tarnholm-make/make_art.h"
#include "tools/tarnholm-make/make_folder.h"
#include "tools/tarnholm-make/make_pages.h"
#include "tools/tarnholm-make/make_photos.h"
#include "tools/tarnholm-make/make_sections.h"
#include "tools/tarnholm-make/make_songs.h"
#include "tools/tarnholm-make/make_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Of these files only the report is required; the stages go on without the other three.
constexpr const char* REPORT_FILE = "report.txt";
constexpr const char* CREDITS_FILE = "credits.txt";
constexpr const char* SONGS_FILE = "songs.txt";
constexpr const char* BACKGROUND_FILE = "background.png";
constexpr const char* PHOTOS_FOLDER = "photos";
constexpr const char* SONGS_FOLDER = "songs";

PakSourceEntry entry(std::string name, std::vector<uint8_t> bytes, PackMethod method) {
    return PakSourceEntry{std::move(name), "", std::move(bytes), method};
}

// A picture shown with its top-left corner at (x, y) of the screen, as a 24-bit Targa.
std::vector<uint8_t> targa(const Picture& picture, int x, int y) {
    const std::vector<uint32_t> pixels = pic_pixels(picture, true, x, y);
    return tga_encode(picture.width, picture.height, 24, pixels.data());
}

// The flares are written with 32 bits to keep their alpha. art_flare has to run first, as it also
// gives the size.
std::vector<uint8_t> flare_targa(int index) {
    int size = 0;
    const std::vector<uint32_t> pixels = art_flare(index, &size);
    return tga_encode(size, size, 32, pixels.data());
}

// The result is cut to 31 characters if the format makes a longer name.
std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The name without its folder and last extension.
std::string stem(const std::string& name) {
    const size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // "songs/intro.v2.mod" becomes "intro.v2". A name that only starts with a dot, such as ".mod",
    // is kept whole, so the result is not empty.
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// Wording for a warning: 37 and 38 give "places 37 to 38", 38 and 38 give "place 38".
std::string places(int first, int last) {
    return first == last ? "place " + std::to_string(first)
                         : "places " + std::to_string(first) + " to " + std::to_string(last);
}

// Makes one report. The stages add to the members and nothing clears them, so a second report
// needs a new object.
class ReportMaker {
public:
    ReportMaker(const MakeRequest& request, FILE* progress, FILE* messages)
        : request_(request), folder_(request.folder), progress_(progress), messages_(messages) {}

    // *entries is written only when every stage has succeeded; after a failure it is as the caller
    // left it and *error holds the reason.
    bool run(std::vector<PakSourceEntry>* entries, std::string* error) {
        error_ = error;
        // The cheap checks of the author's text come before the photographs' long work.
        if (!read_texts() || !open_fonts() || !read_background() || !make_pages() ||
            !read_songs() || !make_photos() || !make_artwork())
            return false;
        *entries = std::move(entries_);
        return true;
    }

private:
    // The result is false in every case, so a stage can end with "return fail(...)".
    bool fail(const std::string& what) {
        *error_ = what;
        return false;
    }
    // The name is padded to 9 columns, which lines the counts up below one another.
    void step(const char* what, const std::string& count) {
        std::fprintf(progress_, "%-9s %s\n", what, count.c_str());
    }
    // A warning is only printed; it does not change the result of the run.
    void warn(const std::string& what) {
        std::fprintf(messages_, "tarnholm-make: warning: %s\n", what.c_str());
    }

    // A text file of the folder; false for a missing required one or one that cannot be read.
    bool read_text(const char* name, bool required, std::string* text) {
        // *text is left alone here, so an optional file that is missing reaches its parser as the
        // empty text the caller started with.
        if (!required && !folder_.has_file(name))
            return true;
        std::vector<uint8_t> bytes;
        std::string why;
        // An optional file that is there but cannot be read is still a failure.
        if (!folder_.read(name, &bytes, &why))
            return fail(folder_.path() + "/" + name + ": " + why);
        text->assign(bytes.begin(), bytes.end());
        return true;
    }

    bool read_texts() {
        std::string report, credits, songs;
        if (!read_text(REPORT_FILE, true, &report) || !read_text(CREDITS_FILE, false, &credits) ||
            !read_text(SONGS_FILE, false, &songs))
            return false;
        // The parsers write their message straight to error_, so there is no call of fail here.
        if (!text_parse_report(report, &report_, error_) ||
            !text_parse_credits(credits, &credits_, error_) ||
            !text_parse_songs(songs, &song_texts_, error_))
            return false;
        // The test is for the file, not for its contents: an empty credits.txt brings no warning.
        if (!folder_.has_file(CREDITS_FILE))
            warn("no credits.txt: the credits page has its heading only");
        step("text", std::to_string(report_.pages.size()) + "/" +
                         std::to_string(REPORT_PAGE_COUNT) + " pages, " +
                         std::to_string(credits_.lines.size()) + " credits");
        look_.title = report_.header.title;
        look_.subtitle = report_.header.subtitle;
        look_.dates = report_.header.dates;
        // Without a footer of its own the report shows its title there.
        look_.footer = report_.header.footer.empty() ? report_.header.title : report_.header.footer;
        // Without an accent in the header the one the Look starts with stays.
        if (report_.header.has_accent)
            look_.accent = accent_from(report_.header.accent);
        return true;
    }

    bool open_fonts() {
        std::string why;
        // The fonts stay open for all the later stages; make_entries closes them.
        if (!type_open(request_.font_dir, &why))
            return fail(why);
        return true;
    }

    bool read_background() {
        // Without the file look_.background stays empty, which is the sign for the artwork to draw
        // its own.
        if (folder_.has_file(BACKGROUND_FILE)) {
            std::vector<uint8_t> bytes;
            std::string why;
            Image8 image;
            if (!folder_.read(BACKGROUND_FILE, &bytes, &why) ||
                !image_decode(bytes, SCREEN_WIDTH, SCREEN_HEIGHT, &image, &why))
                return fail(folder_.path() + "/" + BACKGROUND_FILE + ": " + why);
            // The size must match exactly: the background is used unscaled, and the menu buttons
            // are drawn on it at fixed places.
            if (image.width != SCREEN_WIDTH || image.height != SCREEN_HEIGHT)
                return fail(folder_.path() + "/" + BACKGROUND_FILE + ": " +
                            std::to_string(image.width) + " x " + std::to_string(image.height) +
                            ", not " + std::to_string(SCREEN_WIDTH) + " x " +
                            std::to_string(SCREEN_HEIGHT));
            look_.background = image_to_picture(image);
        }
        // The look is complete only here, with the texts and the background both read. Everything
        // drawn later uses it, so no page or artwork may be made before this call.
        look_set(look_);
        return true;
    }

    // ---- the gallery ----

    bool make_photos() {
        const std::vector<std::string> names = folder_.list(PHOTOS_FOLDER);
        // Refused before any decoding starts, so too many photographs cost no waiting.
        if (static_cast<int>(names.size()) > GALLERY_SIZE)
            return fail(folder_.path() + "/" + PHOTOS_FOLDER + ": " + std::to_string(names.size()) +
                        " photographs; the gallery holds " + std::to_string(GALLERY_SIZE));
        // Made once, before the threads start; the workers share these pixels and only read them.
        // The mask below clears the top byte of each word and leaves the 24 bits of colour.
        std::vector<uint32_t> band = pic_pixels(style_band(), true, 0, CONTENT_TOP);
        for (uint32_t& word : band)
            word &= 0xffffff;
        // Every photograph on its own, on every processor: decoding them is most of the
        // tool's time. The first failure in the gallery's order is the one reported.
        std::vector<std::vector<uint8_t>> jpegs(names.size());
        // Each photograph has its own slot in both lists, so the workers need no lock to store
        // their results.
        std::vector<std::string> failures(names.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            // The atomic counter gives every index to one worker only. A worker takes the next
            // photograph as soon as it is free, so one slow picture does not hold up the rest.
            for (size_t i; (i = next++) < names.size();)
                failures[i] = gallery_photo(names[i], band, &jpegs[i]);
        };
        std::vector<std::thread> helpers;
        // This thread works too, so it starts one helper fewer than the count: 4 processors give 3
        // helpers. An unknown count is reported as 0 and becomes 1, which means no helpers; the
        // limit is 8 threads.
        for (unsigned n = 1; n < std::clamp(std::thread::hardware_concurrency(), 1u, 8u); ++n)
            helpers.emplace_back(work);
        work();
        // The results may be read only after all helpers have ended, and the helpers use local
        // variables of this function.
        for (std::thread& helper : helpers)
            helper.join();
        for (size_t i = 0; i < names.size(); ++i) {
            if (!failures[i].empty())
                return fail(failures[i]);
            // Gallery names count from 1, in the order of the folder's list. A JPEG is compressed
            // already, so it is stored as it is.
            photos_.push_back(entry(numbered(GALLERY_NAME_FORMAT, static_cast<int>(i) + 1),
                                    std::move(jpegs[i]), PackMethod::Stored));
        }
        const int count = static_cast<int>(names.size());
        if (count < GALLERY_SIZE)
            warn(std::to_string(count) + " photographs: gallery " +
                 places(count + 1, GALLERY_SIZE) + " stay empty (the viewer shows the background)");
        step("photos", std::to_string(count) + "/" + std::to_string(GALLERY_SIZE));
        return true;
    }

    // The gallery's JPEG of one photograph in *jpeg; "" when made, else the failure. Reads
    // only what the other photographs' workers read too.
    std::string gallery_photo(const std::string& name, const std::vector<uint32_t>& band,
                              std::vector<uint8_t>* jpeg) const {
        const std::string at = folder_.path() + "/" + name + ": ";
        std::vector<uint8_t> bytes;
        std::string why;
        Image8 image;
        if (!folder_.read(name, &bytes, &why))
            return at + why;
        if (report_.header.keep_photos) {
            // Stored as given, so it must be a JPEG the viewer decodes.
            if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8)
                return at + "not a JPEG, and 'photos: keep' stores the files as they are";
            // Decoded only as a check; the image is dropped and the original bytes go into the
            // archive. The limits of 32768 a side are far above those for a photograph that is to
            // be fitted.
            if (!image_decode(bytes, 1 << 15, 1 << 15, &image, &why))
                return at + why;
            *jpeg = std::move(bytes);
            return "";
        }
        if (!image_decode(bytes, CONTENT_WIDTH, CONTENT_HEIGHT, &image, &why))
            return at + why;
        *jpeg = photos_gallery_jpeg(image, band);
        return "";
    }

    // ---- the songs ----

    bool read_songs() {
        const std::vector<std::string> names = folder_.list(SONGS_FOLDER);
        // The loop below indexes the song texts and resource names by file, so more songs than
        // places must be turned away first.
        if (static_cast<int>(names.size()) > SONG_COUNT)
            return fail(folder_.path() + "/" + SONGS_FOLDER + ": " + std::to_string(names.size()) +
                        " songs; the report plays " + std::to_string(SONG_COUNT));
        for (size_t i = 0; i < names.size(); ++i) {
            std::vector<uint8_t> bytes;
            std::string why;
            SongFacts facts;
            // The inspection runs only if the file could be read; whichever step fails gives the
            // reason in why.
            if (!folder_.read(names[i], &bytes, &why) || !songs_inspect(bytes, &facts, &why))
                return fail(folder_.path() + "/" + names[i] + ": " + why);
            SongText& text = song_texts_[i];
            // A title from songs.txt wins and keeps the artist given with it. Otherwise title and
            // artist both come from the module, so the two belong together; a module without a
            // title is shown under its file name.
            if (text.title.empty()) {
                text.title = facts.title.empty() ? stem(names[i]) : facts.title;
                text.artist = facts.artist;
            }
            songs_.push_back(entry(SONG_RESOURCES[i], std::move(bytes), PackMethod::Zlib));
        }
        // A text for a song that has no file is cleared, so that the music page does not offer a
        // song that cannot play.
        for (size_t i = names.size(); i < static_cast<size_t>(SONG_COUNT); ++i)
            song_texts_[i] = SongText{};
        warn_missing_songs(static_cast<int>(names.size()));
        step("songs", std::to_string(names.size()) + "/" + std::to_string(SONG_COUNT));
        return true;
    }

    // A full set of songs matches no case and brings no warning.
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
        // A page without a photograph is no error; the caller then sets it without one.
        if (!*has_photo) {
            if (!text.caption.empty())
                warn("report.txt:" + std::to_string(text.caption_line) +
                     ": a caption without a photo is not shown");
            return true;
        }
        const std::string at = "report.txt:" + std::to_string(text.photo_line) + ": ";
        // Checked before the folder is asked for the file, so a name that leads out of the folder
        // is refused whether or not such a file exists.
        if (!folder_name_inside(text.photo))
            return fail(at + "the photo '" + text.photo + "' is not a file inside the folder");
        if (!folder_.has_file(text.photo))
            return fail(at + "the photo '" + text.photo + "' is not in the folder");
        std::vector<uint8_t> bytes;
        std::string why;
        Image8 image;
        if (!folder_.read(text.photo, &bytes, &why) ||
            !image_decode(bytes, PAGE_PHOTO_WIDTH, PAGE_PHOTO_HEIGHT, &image, &why))
            return fail(at + text.photo + ": " + why);
        // The smaller ratio makes both sides fit and keeps the proportions. In a frame of 300 x
        // 200, a picture of 1200 x 600 has ratios 0.25 and 0.33 and becomes 300 x 150. The scale
        // may exceed 1, so a small picture is enlarged.
        const double scale = std::min(static_cast<double>(PAGE_PHOTO_WIDTH) / image.width,
                                      static_cast<double>(PAGE_PHOTO_HEIGHT) / image.height);
        // Rounded to the nearest pixel. The clamp keeps a very narrow picture at least 1 pixel
        // wide and stops rounding from passing the frame.
        const int w = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, PAGE_PHOTO_WIDTH);
        const int h =
            std::clamp(static_cast<int>(image.height * scale + 0.5), 1, PAGE_PHOTO_HEIGHT);
        *photo = image_to_picture(image_resize(image, w, h));
        return true;
    }

    // Every page of the report gets an entry, however few were written, because the page names are
    // numbered without gaps.
    bool make_pages() {
        const int written = static_cast<int>(report_.pages.size());
        for (int n = 1; n <= REPORT_PAGE_COUNT; ++n) {
            Picture page;
            if (n <= written) {
                const PageText& text = report_.pages[static_cast<size_t>(n - 1)];
                Picture photo;
                bool has_photo = false;
                if (!page_photo(text, &photo, &has_photo) ||
                    !pages_typeset(text, has_photo ? &photo : nullptr, n, &page, error_))
                    return false;
            } else {
                // With 8 pages written, page 9 is the closing page and any after it are blank.
                // When all are written there is no closing page.
                page = n == written + 1 ? pages_closing(n) : pages_blank(n);
            }
            pages_.push_back(entry(numbered(REPORT_PAGE_NAME_FORMAT, n),
                                   targa(page, 0, CONTENT_TOP), PackMethod::Lzw));
        }
        std::string count =
            std::to_string(REPORT_PAGE_COUNT) + "/" + std::to_string(REPORT_PAGE_COUNT);
        // The remark in brackets appears only when pages were filled in; the closing page is one
        // of them, so the blank ones are one fewer than those missing.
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
        // The credits are the only part here that can fail, so they are made before any entry is
        // added, though they are packed near the end.
        Picture credits;
        if (!sections_credits(credits_, &credits, error_))
            return false;
        entries_.push_back(
            entry(BACKGROUND_IMAGE, targa(art_background(), 0, 0), PackMethod::Zlib));
        for (int i = 0; i < FLARE_COUNT; ++i)
            entries_.push_back(entry(FLARE_IMAGES[i], flare_targa(i), PackMethod::Zlib));
        entries_.push_back(
            entry(LOADING_IMAGE, targa(art_loading(), 0, CONTENT_TOP), PackMethod::Zlib));
        // The buttons are packed in the viewer's order, not by index; i still picks the name, the
        // picture and the place that belong together.
        for (int i : MENU_LOAD_ORDER)
            entries_.push_back(entry(MENU_HIGHLIGHT_IMAGES[i],
                                     targa(art_hilite(i), MENU_PLACES[i].x, MENU_PLACES[i].y),
                                     PackMethod::Zlib));
        // The page takes its titles from song_texts_, which read_songs has completed by now, and
        // is told whether every song is there.
        const Picture music = sections_music(song_texts_, songs_.size() == SONG_COUNT);
        entries_.push_back(entry(MUSIC_IMAGE, targa(music, 0, CONTENT_TOP), PackMethod::Zlib));
        // The entries are moved, not copied, since songs and photographs can be large; the lists
        // they came from are not used again.
        std::move(songs_.begin(), songs_.end(), std::back_inserter(entries_));
        std::move(pages_.begin(), pages_.end(), std::back_inserter(entries_));
        entries_.push_back(
            entry(INSTRUCTIONS_IMAGE, targa(art_instructions(), 0, CONTENT_TOP), PackMethod::Lzw));
        entries_.push_back(entry(CREDITS_IMAGE, targa(credits, 0, CONTENT_TOP), PackMethod::Zlib));
        std::move(photos_.begin(), photos_.end(), std::back_inserter(entries_));
        step("artwork", "background, 3 flares, 4 buttons, loading, instructions, credits, music");
        return true;
    }

    // Held by reference, so the request must outlive this object.
    const MakeRequest& request_;
    ReportFolder folder_;
    FILE* progress_;
    FILE* messages_;
    // Set by run to the caller's string before the first stage; fail and the parsers write through
    // it.
    std::string* error_ = nullptr;
    ReportText report_;
    CreditsText credits_;
    std::vector<SongText> song_texts_; // songs 1 to 3; the title from songs.txt or the module
    Look look_;
    std::vector<PakSourceEntry> photos_, songs_, pages_; // made in this order, packed in another
    std::vector<PakSourceEntry> entries_;
};

} // namespace

bool make_entries(const MakeRequest& request, std::vector<PakSourceEntry>* entries,
                  std::string* error, FILE* progress, FILE* messages) {
    const bool ok = ReportMaker(request, progress, messages).run(entries, error);
    // Reached after failure as well as success, so the fonts do not stay open when a stage gives
    // up.
    type_close();
    return ok;
}

int make_report(const MakeRequest& request, FILE* progress, FILE* messages) {
    const std::string output =
        request.output.empty() ? request.folder + "/data.vsk" : request.output;
    std::vector<PakSourceEntry> entries;
    std::string error;
    PakDate date{};
    // Each step runs only if the one before it succeeded. The date comes first because it is quick
    // to check, and the archive is not written unless all entries were made.
    if (!pak_build_date(&date, &error) ||
        !make_entries(request, &entries, &error, progress, messages) ||
        !pak_write_archive(output.c_str(), entries, date, &error)) {
        std::fprintf(messages, "tarnholm-make: %s\n", error.c_str());
        return 1;
    }
    size_t bytes = 0;
    // The sum is of the entries before packing, in millions of bytes: 52,340,000 is printed as
    // 52.3 MB.
    for (const PakSourceEntry& e : entries)
        bytes += e.bytes.size();
    std::fprintf(progress, "%-9s %s: %zu entries, %.1f MB unpacked\n", "archive", output.c_str(),
                 entries.size(), static_cast<double>(bytes) / 1e6);
    return 0;
}
