// The sample report the build writes from its folder: every resource the viewer reads, stored
// the way the viewer's three read paths expect, with the sizes its screen layout needs, and the
// same bytes as a fresh run of the report tool on the same folder.
#include "pak/pak.h"
#include "resources/report_contents.h"
#include "tests/support/test_support.h"
#include "tools/draw/typeset.h"
#include "tools/sample-report/sample.h"
#include "tools/tarnholm-make/make_build.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* const BUILT_REPORT = TARNHOLM_SAMPLE_REPORT;
const char* const SAMPLE_FOLDER = TARNHOLM_SAMPLE_FOLDER;
const char* const FONT_DIR = TARNHOLM_DEJAVU_DIR;

// A file that cannot be opened gives an empty vector, because iterating over a failed stream ends
// at once. The comparison with a fresh archive then fails instead of crashing.
std::vector<uint8_t> file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct Targa {
    int width = 0, height = 0, depth = 0;
    std::vector<uint32_t> px; // 0xAARRGGBB, top row first (alpha 0xff for 24-bit)
    // Has no range check: x must be below width and y below height. A picture that failed to
    // decode holds no pixels, so its size has to be tested before this is called.
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Accepts one plain layout: an 18-byte header followed by uncompressed pixels of 3 or 4 bytes that
// fill the rest exactly. An 800 by 600 picture of 24 bits must have 18 + 3 * 480000 = 1440018
// bytes. Anything else gives an empty Targa with all sizes 0, which the size checks of the tests
// then report.
Targa decode_targa(const std::vector<uint8_t>& b) {
    Targa t;
    if (b.size() < 18)
        return t;
    // The low byte comes first: 0x20 and 0x03 give 32 + 768 = 800.
    t.width = b[12] | b[13] << 8;
    t.height = b[14] | b[15] << 8;
    t.depth = b[16];
    const size_t bpp = t.depth / 8;
    if ((bpp != 3 && bpp != 4) || b.size() != 18 + bpp * t.width * t.height)
        return Targa{};
    t.px.resize(static_cast<size_t>(t.width) * t.height);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            // Rows are taken from the file bottom up, so y = 0, the top row, is read from the last
            // row stored.
            const uint8_t* s =
                &b[18 + ((static_cast<size_t>(t.height) - 1 - y) * t.width + x) * bpp];
            // The file order is blue, green, red, alpha. Alpha is widened to unsigned before the
            // shift, as a value of 128 or more moved up 24 bits would run into the sign of an int.
            t.px[static_cast<size_t>(y) * t.width + x] =
                s[0] | s[1] << 8 | s[2] << 16 | (bpp == 4 ? uint32_t(s[3]) << 24 : 0xff000000u);
        }
    return t;
}

struct JpegFacts {
    bool decoded = false;
    int width = 0, height = 0, components = 0;
};

// The manager has to stay the first member: the error handler is given a pointer to it and casts
// that back to the whole struct to find the jump buffer.
struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// The library expects this handler never to return, and its default one ends the process. Jumping
// back to decode_jpeg turns a bad picture into a failed check instead.
void jpeg_failed(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// Decodes the whole picture, so a damaged stream shows; decoded false on any error.
JpegFacts decode_jpeg(const std::vector<uint8_t>& bytes) {
    JpegFacts facts;
    jpeg_decompress_struct info;
    JpegFailure failure;
    // The order matters: jpeg_std_error fills in the whole manager, so the own handler has to be
    // set after it, and both must be in place before jpeg_create_decompress, which can already
    // report an error.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    // setjmp gives 0 when first passed and 1 when the handler jumps back here. It comes before the
    // first library call that can fail, since the jump needs a filled buffer.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegFacts{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size is known only once decompression has started, so the row cannot be made
    // earlier. One row is enough, because the pixels themselves are not kept.
    std::vector<JSAMPLE> row(static_cast<size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    // Set only after the last row, so decoded true means that no error stopped the reading. The
    // component count is that of the stored picture: 1 for grey.
    facts = {true, static_cast<int>(info.image_width), static_cast<int>(info.image_height),
             info.num_components};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return facts;
}

// Opens and unpacks the archive once, then lets the tests look entries up by name. The archive and
// the map are shared, so a test must not change them. If the archive does not open, entries_ stays
// null; SetUp then fails the test before its body can reach bytes().
class SampleReport : public ::testing::Test {
protected:
    // The built archive's entries, read once for all the tests of a process.
    static void SetUpTestSuite() {
        archive_ = new PakArchive;
        if (!archive_->open_existing(BUILT_REPORT))
            return;
        entries_ = new std::map<std::string, std::vector<uint8_t>>;
        const PakEntryList* list = archive_->directory();
        for (int i = 0; i < list->size(); ++i) {
            const int size = archive_->unpacked_size(list->at(i)->name);
            ByteBuffer bytes = archive_->read_entry(i);
            // An entry that cannot be unpacked is left out of the map. Its name then gives empty
            // bytes, and the test of the storage methods reports it by name.
            if (bytes && size >= 0)
                (*entries_)[list->at(i)->name] =
                    std::vector<uint8_t>(bytes.get(), bytes.get() + size);
        }
    }
    // Deleting a null entries_ does nothing, so this also holds when the archive did not open.
    // Resetting the pointers keeps a later set-up from seeing freed memory.
    static void TearDownTestSuite() {
        delete archive_;
        delete entries_;
        archive_ = nullptr;
        entries_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(archive_ && archive_->is_open()) << "the build did not write " << BUILT_REPORT;
    }
    // An unknown name gives a shared empty vector, so a missing resource shows up as a failed size
    // or decode check. The reference stays valid until the suite is torn down.
    static const std::vector<uint8_t>& bytes(const std::string& name) {
        static const std::vector<uint8_t> none;
        auto found = entries_->find(name);
        return found == entries_->end() ? none : found->second;
    }
    static PakArchive* archive_;
    static std::map<std::string, std::vector<uint8_t>>* entries_;
};

PakArchive* SampleReport::archive_ = nullptr;
std::map<std::string, std::vector<uint8_t>>* SampleReport::entries_ = nullptr;

// Pads to two digits: 3 gives "page03.tga" and 11 gives "page11.tga", which fit in 16 characters
// with the closing zero.
std::string page_name(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "page%02d.tga", n);
    return name;
}

TEST_F(SampleReport, HoldsEveryResourceWithItsStorageMethod) {
    // Twelve names stand here and the loops add 3 flares, 11 pages and 38 photographs, 64 in all.
    // A resource added to the sample folder needs a line here with its method.
    std::map<std::string, uint32_t> expected = {
        {"background.tga", PAK_FLAG_ZLIB},
        {"loading.tga", PAK_FLAG_ZLIB},
        {"music.tga", PAK_FLAG_ZLIB},
        {"credits.tga", PAK_FLAG_ZLIB},
        {"instructions.tga", PAK_FLAG_LZW},
        {"report-hilite.tga", PAK_FLAG_ZLIB},
        {"pictures-hilite.tga", PAK_FLAG_ZLIB},
        {"credits-hilite.tga", PAK_FLAG_ZLIB},
        {"music-hilite.tga", PAK_FLAG_ZLIB},
        {"brimel ^ velwarden - eternal hate.xm", PAK_FLAG_ZLIB},
        {"kav_dot.xm", PAK_FLAG_ZLIB},
        {"sekrit.dat", PAK_FLAG_ZLIB},
    };
    for (int i = 1; i <= 3; ++i)
        expected["flare" + std::to_string(i) + ".tga"] = PAK_FLAG_ZLIB;
    for (int n = 1; n <= 11; ++n)
        expected[page_name(n)] = PAK_FLAG_LZW;
    for (int n = 1; n <= 38; ++n)
        expected[std::to_string(n) + ".jpg"] = PAK_FLAG_STORED;

    const PakEntryList* list = archive_->directory();
    // With the count equal and each expected name found below, no room is left for an extra entry
    // in the archive.
    EXPECT_EQ(list->size(), static_cast<int>(expected.size()));
    for (const auto& [name, flag] : expected) {
        SCOPED_TRACE(name);
        const int index = archive_->find(name.c_str());
        ASSERT_GE(index, 0);
        EXPECT_EQ(list->at(index)->flags, flag);
        EXPECT_FALSE(bytes(name).empty()); // read back through its method
    }
    const PakHeader& header = archive_->archive_header();
    // A fixed date, not the time of the build; the next test passes the same one, without which
    // its comparison of bytes could not hold.
    EXPECT_EQ(header.date1.year, 2001);
    EXPECT_EQ(header.date1.month, 6); // July
    EXPECT_EQ(header.date1.day, 18);
}

// Runs the steps of the tool again in this process and compares whole archives, header and date
// included. It fails when the built report is older than its sources, and when any step gives
// different bytes from one run to the next.
TEST_F(SampleReport, BuiltArchiveIsWhatAFreshRunWrites) {
    std::string error;
    std::vector<PakSourceEntry> fresh;
    FILE* quiet = open_null_stream();
    ASSERT_TRUE(
        make_entries({SAMPLE_FOLDER, "", FONT_DIR, "", false}, &fresh, &error, quiet, quiet))
        << error;
    std::fclose(quiet);
    EXPECT_EQ(pak_build_archive(fresh, PakDate{2001, 6, 18}), file_bytes(BUILT_REPORT));
}

// A resource that is missing or in another layout decodes to sizes of 0, so it fails here under
// its own name.
TEST_F(SampleReport, ArtworkHasTheScreenLayoutsSizes) {
    struct Size {
        std::string name;
        int width, height, depth;
    };
    std::vector<Size> sizes = {{"background.tga", 800, 600, 24},
                               {"loading.tga", 800, 450, 24},
                               {"instructions.tga", 800, 450, 24},
                               {"credits.tga", 800, 450, 24},
                               {"music.tga", 800, 450, 24}};
    for (int n = 1; n <= 11; ++n)
        sizes.push_back({page_name(n), 800, 450, 24});
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        const Targa t = decode_targa(bytes(s.name));
        EXPECT_EQ(t.width, s.width);
        EXPECT_EQ(t.height, s.height);
        EXPECT_EQ(t.depth, s.depth);
    }
}

// Row 2 of a page is compared with row 134 of the background, so a page lies 132 rows down and its
// 450 rows cover background rows 132 to 581.
TEST_F(SampleReport, PagesAreElevenDifferentPagesOverTheBackgroundsBand) {
    const Targa background = decode_targa(bytes("background.tga"));
    ASSERT_EQ(background.width, 800);
    std::set<std::vector<uint32_t>> seen;
    for (int n = 1; n <= 11; ++n) {
        const Targa page = decode_targa(bytes(page_name(n)));
        // Must stay fatal and come first: a page that failed to decode has no pixels, and reading
        // its corner would go out of range.
        ASSERT_EQ(page.px.size(), 800u * 450u);
        // The page is drawn on the band, so its corner shows the background there.
        EXPECT_EQ(page.at(2, 2), background.at(2, 134)) << n;
        // insert reports false when an equal picture is already in the set, so two pages with the
        // same pixels are caught wherever they stand in the order.
        EXPECT_TRUE(seen.insert(page.px).second) << "page " << n << " repeats another";
    }
}

TEST_F(SampleReport, HighlightsCoverTheirUnlitButtonsExactly) {
    const Targa background = decode_targa(bytes("background.tga"));
    // Top rows of the four buttons, whose left edge is column 592. At 22 rows each they cover rows
    // 9 to 30, 33 to 54, 56 to 77 and 80 to 101, so none overlaps the next.
    const int ys[4] = {9, 33, 56, 80};
    const char* names[4] = {"report-hilite.tga", "pictures-hilite.tga", "credits-hilite.tga",
                            "music-hilite.tga"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const Targa lit = decode_targa(bytes(names[i]));
        ASSERT_EQ(lit.depth, 24);
        EXPECT_GE(lit.width, 150);
        // Keeps the right edge inside the background, which leaves a width of 208 at most. The
        // corner comparison below reads the background at that edge.
        EXPECT_LE(592 + lit.width, 800);
        EXPECT_EQ(lit.height, 22);
        // Outside the rounded corner the highlight is the background itself; inside it is lit.
        EXPECT_EQ(lit.at(0, 0), background.at(592, ys[i]));
        EXPECT_EQ(lit.at(lit.width - 1, lit.height - 1),
                  background.at(592 + lit.width - 1, ys[i] + lit.height - 1));
        // The point lies 40 columns left of the middle and 4 rows down: with a width of 150 that
        // is column 35 of the highlight and column 627 of the background.
        const uint32_t centre = lit.at(lit.width / 2 - 40, 4),
                       unlit = background.at(592 + lit.width / 2 - 40, ys[i] + 4);
        // Compares the red parts, bits 16 to 23. Lit must exceed unlit by more than 100 of 255, so
        // a slight change of shade is not enough.
        EXPECT_GT((centre >> 16 & 0xff), (unlit >> 16 & 0xff) + 100);
    }
}

// In a premultiplied picture the colours are already scaled by alpha, so none of the three may
// exceed it. A pixel with alpha 100 and red 180 would fail.
TEST_F(SampleReport, FlaresArePremultipliedGlowsOfDifferentColours) {
    std::vector<std::array<double, 3>> tints;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const Targa flare = decode_targa(bytes("flare" + std::to_string(i) + ".tga"));
        ASSERT_EQ(flare.depth, 32);
        EXPECT_EQ(flare.width, flare.height);
        EXPECT_GE(flare.width, 128);
        EXPECT_LE(flare.width, 256);
        std::array<double, 3> sum{};
        for (int y = 0; y < flare.height; ++y)
            for (int x = 0; x < flare.width; ++x) {
                const uint32_t p = flare.at(x, y), a = p >> 24;
                ASSERT_LE(p >> 16 & 0xff, a);
                ASSERT_LE(p >> 8 & 0xff, a);
                ASSERT_LE(p & 0xff, a);
                const bool edge = x == 0 || y == 0 || x == flare.width - 1 || y == flare.height - 1;
                // Alpha 0 on the border, together with the rule above, forces the colours there to
                // 0 as well, so the square outline of the picture cannot show.
                if (edge) {
                    ASSERT_EQ(a, 0u) << "a glow fades out before its edge";
                }
                sum[0] += p >> 16 & 0xff;
                sum[1] += p >> 8 & 0xff;
                sum[2] += p & 0xff;
            }
        EXPECT_GT(flare.at(flare.width / 2, flare.height / 2) >> 24, 200u);
        // Dividing by the total leaves the share of each colour, so a flare that is merely larger
        // or brighter does not count as a different one.
        const double total = sum[0] + sum[1] + sum[2];
        tints.push_back({sum[0] / total, sum[1] / total, sum[2] / total});
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Adds up the differences of the three shares, from 0 for the same tint to 2 for two
            // pure colours. Shares of 0.5, 0.3, 0.2 against 0.4, 0.35, 0.25 give 0.1 + 0.05 + 0.05
            // = 0.2, which passes.
            const double distance = std::fabs(tints[a][0] - tints[b][0]) +
                                    std::fabs(tints[a][1] - tints[b][1]) +
                                    std::fabs(tints[a][2] - tints[b][2]);
            EXPECT_GT(distance, 0.15) << "flares " << a + 1 << " and " << b + 1;
        }
}

TEST_F(SampleReport, PhotographsDecodeInEverySizeClassOneOfThemGrey) {
    std::set<std::pair<int, int>> sizes;
    int grey = 0;
    for (int n = 1; n <= 38; ++n) {
        SCOPED_TRACE(n);
        const JpegFacts facts = decode_jpeg(bytes(std::to_string(n) + ".jpg"));
        ASSERT_TRUE(facts.decoded);
        sizes.insert({facts.width, facts.height});
        grey += facts.components == 1;
    }
    const std::set<std::pair<int, int>> classes = {{800, 450}, {800, 600}, {800, 533},
                                                   {600, 450}, {640, 480}, {338, 450}};
    // Equality of the sets works both ways: each of the six sizes has to occur at least once, and
    // a photograph of a seventh size fails.
    EXPECT_EQ(sizes, classes);
    EXPECT_EQ(grey, 1);
}

struct SongFacts {
    double seconds = 0;
    int channels = 0;
    // Starts at 1 and only goes down. A song shorter than one full window would keep the 1, which
    // is why its length is checked separately.
    double quietest_window = 1; // RMS of the quietest four seconds
    float peak = 0;
    std::string warnings;
};

SongFacts play(const std::vector<uint8_t>& bytes) {
    SongFacts facts;
    std::ostringstream log;
    // The constructor throws on data it cannot load, so a damaged or missing song fails the test
    // with an exception.
    openmpt::module song(bytes, log);
    facts.seconds = song.get_duration_seconds();
    facts.channels = song.get_num_channels();
    facts.warnings = song.get_metadata("warnings");
    constexpr int rate = 22050;
    // Four seconds for each side: 22050 * 4 = 88200 samples.
    std::vector<float> left(rate * 4), right(rate * 4);
    for (;;) {
        // By default the library plays a song once, so read finally gives fewer samples than asked
        // for, and that ends the loop.
        const size_t got = song.read(rate, left.size(), left.data(), right.data());
        if (got < left.size())
            break; // the last, partial window is the song's end
        double sum = 0;
        for (size_t i = 0; i < got; ++i) {
            sum += left[i] * left[i] + right[i] * right[i];
            facts.peak = std::max({facts.peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        // The sum holds both sides, hence the 2. With a constant 0.1 on both, each sample adds
        // 0.02, the mean is 0.01 and its root is 0.1 again.
        facts.quietest_window = std::min(facts.quietest_window, std::sqrt(sum / (2.0 * got)));
    }
    return facts;
}

// A song of 60 seconds or more fills about 15 windows, so the quietest one is really measured. A
// pause shorter than a window only lowers its value, while four silent seconds in one window bring
// it to 0. The peak limit of 0.98 stays just below full scale, which is 1.
TEST_F(SampleReport, SongsPlayOverAMinuteWithoutGapsOrClipping) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(SONG_RESOURCES[i]);
        const SongFacts facts = play(bytes(SONG_RESOURCES[i]));
        EXPECT_GE(facts.seconds, 60.0);
        EXPECT_LE(facts.seconds, 180.0);
        EXPECT_GE(facts.channels, 8);
        EXPECT_EQ(facts.warnings, "");
        EXPECT_GT(facts.quietest_window, 0.03);
        EXPECT_LT(facts.peak, 0.98f);
    }
}

TEST(SampleSongs, HiddenSongIsTheFastest) {
    // A tick lasts 2.5 / bpm seconds and a row lasts speed ticks. Speed 6 at 125 bpm gives 6 * 2.5
    // / 125 = 0.12 seconds a row, or 500 rows a minute. Comparing bpm alone would miss a
    // difference in speed.
    auto rows_per_minute = [](const XmModule& m) { return 60.0 / (m.speed * 2.5 / m.bpm); };
    const double hidden = rows_per_minute(sample_song(2));
    EXPECT_GT(hidden, rows_per_minute(sample_song(0)) * 1.2);
    EXPECT_GT(hidden, rows_per_minute(sample_song(1)) * 1.2);
}

// Puts the wrapped lines together again and compares them with the words of the text, so it needs
// no fixed line breaks and does not depend on exactly where a line ends. The font has to be open
// before anything is wrapped or measured.
TEST(SampleTypesetting, WrappedLinesFitAndKeepEveryWord) {
    std::string error;
    ASSERT_TRUE(type_open(FONT_DIR, &error)) << error;
    const Font font{FontFace::Sans, 14};
    const struct {
        const char* text;
        float width;
    } cases[] = {
        {"The last train of the afternoon stopped at Tarnholm at ten past four.", 200},
        {"short", 500},
        {"   spaces   around   words   ", 60},
        {"Unbreakablewordlongerthantheline and more", 40},
        {"", 100},
        {"\u201cQuoted\u201d words \u2014 and dashes \u00b7 dots", 90},
        {"from four-channel chip tunes to thirty-two-channel epics", 150},
        {"a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p", 30},
        {"https://example.org/a/very/long/path/to/the/party/report.html", 120},
        {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> lines = type_wrap(font, c.text, c.width);
        std::string joined, expected;
        std::istringstream words(c.text);
        // Splitting at white space and joining with one space gives the form wrapping should keep:
        // "   spaces   around   words   " becomes "spaces around words", and an empty text stays
        // empty.
        for (std::string w; words >> w;)
            expected += (expected.empty() ? "" : " ") + w;
        for (const std::string& line : lines) {
            // Every line fits, a single character apart; lines join with a space between
            // words, directly where a word broke after punctuation, or without the hyphen
            // added where a word was cut.
            if (line.size() > 1) {
                EXPECT_LE(type_width(font, line), c.width) << line;
            }
            // The line alone does not tell how it was parted from the last one, so the possible
            // joins are tried in turn. After "four-" comes "channel": "four- channel" does not fit
            // the text, "four-channel" does.
            std::vector<std::string> joins = {joined + " " + line, joined + line};
            // Covers a word cut with an added hyphen: "Unbreak-" and "able" join to "Unbreakable".
            if (!joined.empty() && joined.back() == '-')
                joins.push_back(joined.substr(0, joined.size() - 1) + line);
            if (joined.empty())
                joins = {line};
            // A line's own last hyphen may still turn out to be an added one.
            const auto begins_expected = [&](const std::string& j) {
                // Accepts a join when the text begins with it, or begins with it less a final
                // hyphen: "Unb-" passes because the text starts with "Unb". An empty join matches
                // in the first comparison, so back() is not called on it.
                return expected.compare(0, j.size(), j) == 0 ||
                       (j.back() == '-' &&
                        expected.compare(0, j.size() - 1, j, 0, j.size() - 1) == 0);
            };
            const auto join = std::find_if(joins.begin(), joins.end(), begins_expected);
            ASSERT_NE(join, joins.end()) << "after \"" << joined << "\" comes \"" << line << "\"";
            joined = *join;
        }
        // The loop only proves that the lines form a beginning of the text. This catches words
        // lost at the end and an added hyphen that no later line took away.
        EXPECT_EQ(joined, expected);
    }
    type_close();
}

} // namespace
