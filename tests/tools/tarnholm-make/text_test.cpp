// The report tool's text: report.txt read and typeset (one table of good and bad cases with
// their messages), credits.txt and songs.txt, the natural order of file names, and the
// gallery's fitting rule over many picture sizes.
#include "tools/tarnholm-make/make_pages.h"
#include "tools/tarnholm-make/make_photos.h"
#include "tools/tarnholm-make/make_sections.h"
#include "tools/tarnholm-make/make_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// report.txt read and each of its pages typeset: "" when good, else the first failure.
std::string check_report(const std::string& text, ReportText* report) {
    // Parsing comes first, so its errors hide those of the layout; the pages are then set in
    // order, and the first that does not fit ends the check.
    std::string error;
    if (!text_parse_report(text, report, &error))
        return error;
    for (size_t i = 0; i < report->pages.size(); ++i) {
        Picture page;
        // Pages are numbered from 1 in the messages. No photo is passed, so a report with a
        // 'photo:' line can be checked without the file.
        if (!pages_typeset(report->pages[i], nullptr, static_cast<int>(i) + 1, &page, &error))
            return error;
    }
    return "";
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The underscore keeps the fixture's name apart from the ReportText type that its tests use.
class ReportText_ : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the fonts are opened once. The look is set here because
    // pages_typeset takes none as an argument, and the tests share it.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(type_open(TARNHOLM_DEJAVU_DIR, &error)) << error;
        look_set(Look{"Title", "SUB", "1-3 May", "foot", accent_default(), {}});
    }
    static void TearDownTestSuite() { type_close(); }
};

struct ReportCase {
    const char* what;
    std::string text;
    std::string error; // "" for a good report
};

TEST_F(ReportText_, GoodAndBadReportsWithTheirMessages) {
    const std::string twelve = "title: T\n" + repeated("# Page\nText.\n", 12);
    const std::string long_text = "title: T\n# Long\n" + repeated("Short line.\n\n", 16);
    const std::string long_quote =
        "title: T\n# Quoted\nquote: " + repeated("Pneumonoultramicroscopically ", 14) + "\nText.\n";
    const std::string wide = "title: T\n\n# " + repeated("Wide ", 30) + "\n";
    const ReportCase cases[] = {
        {"a title alone", "title: T\n", ""},
        {"every header key and three pages",
         "title: Party 2024\nsubtitle: THE REPORT\ndates: 1-3 May\nfooter: the foot\n"
         "accent: #3399FF\nphotos: keep\n\n# One\nkicker: DAY ONE\ncaption: A caption\n"
         "quote: A quote\n\nFirst *paragraph*\nwith two lines.\n\nSecond.\n# Two\n# Three\nEnd.\n",
         ""},
        {"CRLF line ends and a byte-order mark", "\xef\xbb\xbftitle: T\r\n\r\n# One\r\nText.\r\n",
         ""},
        {"an escaped asterisk", "title: T\n# One\nTwo \\* three *four*.\n", ""},
        {"eleven pages", "title: T\n" + repeated("# Page\nText.\n", 11), ""},
        {"no title", "subtitle: S\n# One\n", "report.txt:1: the header has no 'title:' line"},
        {"an unknown header key", "title: T\ncolour: red\n",
         "report.txt:2: unknown header key 'colour' (the keys are title, subtitle, dates, footer, "
         "accent, photos)"},
        {"a key given twice", "title: T\ntitle: U\n", "report.txt:2: 'title:' is given twice"},
        {"a key without value", "title: T\ndates:\n", "report.txt:2: 'dates:' has no value"},
        {"a header line of another form", "title: T\nJust some words\n",
         "report.txt:2: a header line is 'key: value' and a page begins with '# Heading'"},
        {"an accent that is not #rrggbb", "title: T\naccent: orange\n",
         "report.txt:2: the accent is a colour '#rrggbb', not 'orange'"},
        {"an accent with a bad digit", "title: T\naccent: #12345g\n",
         "report.txt:2: the accent is a colour '#rrggbb', not '#12345g'"},
        {"photos other than keep", "title: T\nphotos: share\n",
         "report.txt:2: 'photos:' takes only 'keep', not 'share'"},
        {"a twelfth page", twelve,
         "report.txt:24: a twelfth page: the report has at most 11 pages"},
        {"a heading without its space", "title: T\n#One\n",
         "report.txt:2: a page begins with '# ' and its heading"},
        {"an empty heading", "title: T\n#  \n",
         "report.txt:2: a page begins with '# ' and its heading"},
        {"a field after the text", "title: T\n# One\nText.\nquote: late\n",
         "report.txt:4: 'quote:' after the page's text: a page's fields come right under its "
         "heading"},
        {"a field given twice", "title: T\n# One\nkicker: A\nkicker: B\n",
         "report.txt:4: 'kicker:' is given twice on this page"},
        {"an emphasis left open", "title: T\n# One\nFirst paragraph.\n\nA *bold\nstart.\n",
         "report.txt:5: an emphasis opened with '*' is not closed in this paragraph (write \\* "
         "for an asterisk)"},
        {"text too long for its page", long_text,
         "report.txt:2: the text of page 1 \"Long\" is 8 lines too long"},
        {"a quote too long for its page", long_quote,
         "report.txt:2: the quote of page 1 \"Quoted\" is 16 lines too long"},
        {"a heading too wide", wide,
         "report.txt:3: the heading \"" + repeated("Wide ", 29) +
             "Wide\" is too wide for the page"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case, so that no page or header field is carried over from the one
        // before.
        ReportText report;
        EXPECT_EQ(check_report(c.text, &report), c.error);
    }
}

TEST_F(ReportText_, FieldsAndParagraphsLandInTheirPlaces) {
    ReportText report;
    ASSERT_EQ(check_report("title: Party 2024\nsubtitle: THE REPORT\ndates: 1-3 May\n"
                           "accent: #3399FF\nphotos: keep\n\n# One\nkicker: DAY ONE\n"
                           "photo: pics/a.jpg\ncaption: A caption\nquote: A quote\n\n"
                           "First *paragraph*\nwith two lines.\n\n\nSecond.\n# Two\n",
                           &report),
              "");
    const ReportHeader& h = report.header;
    EXPECT_EQ(h.title, "Party 2024");
    EXPECT_EQ(h.subtitle, "THE REPORT");
    EXPECT_EQ(h.dates, "1-3 May");
    // A field that is not given stays empty and is no error; of the header's text fields just the
    // title is required.
    EXPECT_EQ(h.footer, "");
    EXPECT_TRUE(h.has_accent);
    EXPECT_EQ(h.accent, 0x3399ffu);
    EXPECT_TRUE(h.keep_photos);
    ASSERT_EQ(report.pages.size(), 2u);
    const PageText& one = report.pages[0];
    EXPECT_EQ(one.line, 7);
    EXPECT_EQ(one.heading, "One");
    EXPECT_EQ(one.kicker, "DAY ONE");
    EXPECT_EQ(one.photo, "pics/a.jpg");
    EXPECT_EQ(one.photo_line, 9);
    EXPECT_EQ(one.caption, "A caption");
    EXPECT_EQ(one.quote, "A quote");
    // The lines of a paragraph are joined by a space, and two blank lines separate as one does.
    // The asterisks are still there: text_emphasis resolves them later.
    EXPECT_EQ(one.paragraphs,
              (std::vector<std::string>{"First *paragraph* with two lines.", "Second."}));
    EXPECT_TRUE(report.pages[1].paragraphs.empty());
}

// The leftmost and rightmost columns where two pictures differ, or {1, 0} where they do not.
std::pair<int, int> differing_columns(const Picture& a, const Picture& b) {
    // The loop takes its length from the first picture and indexes both, so the two must have the
    // same size.
    const std::vector<uint32_t> pa = pic_pixels(a, false), pb = pic_pixels(b, false);
    // Starting values beyond both ends, so the first difference sets left and right together;
    // right stays -1 when there is none.
    int left = a.width, right = -1;
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i] != pb[i]) {
            // The pixels lie row by row, so the remainder is the column: in a picture 800 wide,
            // pixel 1605 is in column 5 of the third row.
            left = std::min(left, static_cast<int>(i % a.width));
            right = std::max(right, static_cast<int>(i % a.width));
        }
    // With nothing different left is greater than right, which the caller's first check turns into
    // a failure: a text that was never drawn must not pass as one that kept to its column.
    return right < 0 ? std::pair{1, 0} : std::pair{left, right};
}

// A word too long for any column (an address, as people paste them) in each wrapped text: the
// page drawn with it differs from the page without it only inside the text's column.
TEST_F(ReportText_, LongWordsAreBrokenInsideTheirColumns) {
    // There is no space in it, so wrapping at spaces alone could not keep it inside a column.
    const std::string url = "https://example.org/tarnholm/2001/photos/the_night_in_the_hall/"
                            "pictures_by_everyone_who_brought_a_camera.html";
    // 88 letters without a space or a mark, for the places where an address would offer slashes to
    // break at.
    const std::string word = repeated("Zaridudoduv", 8);
    // The caption begins at the photo's left edge, not at the box's, so a narrow photo in the
    // middle of its box moves that bound to the right; photo_x works it out.
    const Picture photo = pic_make(100, 80, rgb_hex(0x808080)); // narrower than its box
    const float photo_x = PAGE_ASIDE_LEFT + 4 + (PAGE_PHOTO_WIDTH - 100) / 2;
    const float caption_end = PAGE_ASIDE_LEFT + PAGE_CAPTION_WIDTH;
    const auto page = [&](const std::string& paragraph, const std::string& caption,
                          const std::string& quote, const Picture* with) {
        PageText text;
        text.heading = "Long words";
        text.quote = quote;
        text.caption = caption;
        // An empty argument means no paragraph at all, not one empty paragraph.
        if (!paragraph.empty())
            text.paragraphs = {paragraph};
        Picture drawn;
        std::string error;
        // EXPECT and not ASSERT, because the lambda returns a picture and ASSERT can only return
        // nothing.
        EXPECT_TRUE(pages_typeset(text, with, 1, &drawn, &error)) << error;
        return drawn;
    };
    const auto credits = [](const std::string& role, const std::string& names) {
        Picture drawn;
        std::string error;
        EXPECT_TRUE(sections_credits({{{role, names}}, ""}, &drawn, &error)) << error;
        return drawn;
    };
    // The two pictures of a row differ in just the text under test. What shapes its column stays
    // in both: the quote "Q" that narrows the paragraph beside it, the photo over the caption, the
    // other half of a credit.
    const struct {
        const char* what;
        Picture with, without;
        float left, right; // the column
    } cases[] = {
        {"a paragraph beside the quote", page("See " + url + " now", "", "Q", nullptr),
         page("", "", "Q", nullptr), STYLE_PANEL_LEFT, STYLE_PANEL_LEFT + PAGE_COLUMN_WIDTH},
        {"a paragraph across the page", page(word + " " + word, "", "", nullptr),
         page("", "", "", nullptr), STYLE_PANEL_LEFT, STYLE_PANEL_RIGHT},
        {"a caption", page("", url, "", &photo), page("", "", "", &photo), photo_x - 4,
         caption_end},
        {"a quote", page("", "", word, nullptr), page("", "", "", nullptr), PAGE_ASIDE_LEFT,
         PAGE_ASIDE_LEFT + PAGE_PHOTO_WIDTH},
        {"a credit's names", credits("Photos", url), credits("Photos", ""), 220, STYLE_PANEL_RIGHT},
        {"a credit's role", credits(word, "us"), credits("", "us"), STYLE_PANEL_LEFT, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [left, right] = differing_columns(c.with, c.without);
        EXPECT_LE(left, right) << "the text was not drawn";
        // One column of slack on the left, for the soft edge of a letter that begins right at the
        // bound; the right side gets none.
        EXPECT_GE(left, c.left - 1);
        EXPECT_LE(right, c.right);
    }
}

TEST(TextChecks, Utf8ByTheStandardAndMessagesWithTheirControlsEscaped) {
    // The bad bytes are, in order: an overlong form of '/', a surrogate (U+D800), a value past
    // U+10FFFF and a character cut short. Columns count characters, not bytes: the two-byte letter
    // before "bc" is one column, so the last error is in column 4.
    const struct {
        const char* text;
        const char* error; // "" when the text is UTF-8
    } utf8[] = {
        {"ok \u00e4 \u20ac \U0001d11e", ""},
        {"\xc0\xaf", "f.txt:1: not UTF-8 (the byte 0xc0 in column 1): save the file as UTF-8"},
        {"a\xed\xa0\x80", "f.txt:1: not UTF-8 (the byte 0xed in column 2): save the file as UTF-8"},
        {"ab\ncd\xf4\x90\x80\x80",
         "f.txt:2: not UTF-8 (the byte 0xf4 in column 3): save the file as UTF-8"},
        {"\u00e4bc\xe2\x82",
         "f.txt:1: not UTF-8 (the byte 0xe2 in column 4): save the file as UTF-8"},
    };
    for (const auto& c : utf8) {
        SCOPED_TRACE(c.text);
        // Starts empty and must stay so for good text, since the comparison below covers the good
        // case too.
        std::string error;
        EXPECT_EQ(text_check_utf8(c.text, "f.txt", &error), c.error[0] == '\0');
        EXPECT_EQ(error, c.error);
    }
    // Controls and the sign that reverses the writing direction are shown as escapes, by code
    // point where the text decodes and by byte where it does not. Letters with accents and the
    // dash stay as they are.
    const struct {
        const char* text;
        const char* shown;
    } shown[] = {
        {"\u00dcn\u00efc\u00f6d\u00e9 \u2014 as it is",
         "\u00dcn\u00efc\u00f6d\u00e9 \u2014 as it is"},
        {"a\x1b[31mb\n\tc\r\x7f", "a\\x1b[31mb\\n\\tc\\r\\x7f"},
        {"\xc2\x85 and \u202e", "\\u0085 and \\u202e"},
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(text_printable(c.text), c.shown);
}

TEST(TextEmphasis, StrongPiecesAndEscapedAsterisks) {
    std::vector<TextPiece> pieces;
    std::string error;
    ASSERT_TRUE(text_emphasis("a *b c*, d \\* e*f*", &pieces, &error));
    // The count comes before the indexing. The marks that switch emphasis are gone from the
    // pieces, and the text after the last one adds no empty piece.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "a ");
    EXPECT_FALSE(pieces[0].strong);
    EXPECT_EQ(pieces[1].text, "b c");
    EXPECT_TRUE(pieces[1].strong);
    // The escaped asterisk loses its backslash and does not switch the emphasis, so the text on
    // both sides of it stays one piece.
    EXPECT_EQ(pieces[2].text, ", d * e");
    EXPECT_FALSE(pieces[2].strong);
    // An emphasis may begin in the middle of a word: the 'e' before it belongs to the piece in
    // front.
    EXPECT_EQ(pieces[3].text, "f");
    EXPECT_TRUE(pieces[3].strong);
}

TEST(CreditsText, RoleLinesThenAClosingParagraph) {
    CreditsText credits;
    std::string error;
    // The blank line at the top does not yet begin the closing paragraph; the one after the
    // credits does. A credit is split at its first colon, so "Ann: and Bo" keeps its own, and the
    // spaces around a name are dropped.
    ASSERT_TRUE(text_parse_credits("\nWords: Ann: and Bo\nMusic:  Cy \n\nThanks to all\nof you.\n",
                                   &credits, &error))
        << error;
    ASSERT_EQ(credits.lines.size(), 2u);
    EXPECT_EQ(credits.lines[0].role, "Words");
    EXPECT_EQ(credits.lines[0].names, "Ann: and Bo");
    EXPECT_EQ(credits.lines[1].names, "Cy");
    EXPECT_EQ(credits.closing, "Thanks to all of you.");
    // Each lacks one part: the colon, the names, the role.
    for (const char* bad : {"Words Ann\n", "Words:\n", ": Ann\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(text_parse_credits(bad, &credits, &error));
        EXPECT_EQ(error, "credits.txt:1: a credit is 'role: names'");
    }
}

TEST(SongsText, NumberedTitlesArtistsAndNotes) {
    std::vector<SongText> songs;
    std::string error;
    ASSERT_TRUE(text_parse_songs("2: Two / Bo / a note / with a slash\n\n1: One\n", &songs, &error))
        << error;
    // There are three places however many songs are named, and the number picks the place, not the
    // order of the lines: song 2 comes first in the text and lands at index 1, and song 3 stays
    // empty.
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(songs[0].title, "One");
    EXPECT_EQ(songs[0].artist, "");
    EXPECT_EQ(songs[1].title, "Two");
    EXPECT_EQ(songs[1].artist, "Bo");
    // The line is split at its first two slashes; a later one belongs to the note.
    EXPECT_EQ(songs[1].about, "a note / with a slash");
    EXPECT_EQ(songs[2].title, "");
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"4: Four / D\n", "songs.txt:1: a song line is 'N: title / artist' with N 1, 2 or 3"},
        {"One / A\n", "songs.txt:1: a song line is 'N: title / artist' with N 1, 2 or 3"},
        {"1: A\n1: B\n", "songs.txt:2: song 1 is named twice"},
        {"3:  / C\n", "songs.txt:1: song 3 has no title"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(text_parse_songs(b.text, &songs, &error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(NaturalOrder, NumbersByValueTheRestByBytes) {
    std::vector<std::string> names = {"photo10.jpg", "b.png", "photo2.jpg",  "10.jpg",
                                      "2.jpg",       "a.png", "photo02.jpg", "1.jpg"};
    std::sort(names.begin(), names.end(), text_natural_less);
    // 2 comes before 10 because runs of digits compare as numbers. photo02 and photo2 are equal
    // that way, and the bytes decide, '0' before '2', so that different names never tie and the
    // order does not depend on the sort.
    EXPECT_EQ(names, (std::vector<std::string>{"1.jpg", "2.jpg", "10.jpg", "a.png", "b.png",
                                               "photo02.jpg", "photo2.jpg", "photo10.jpg"}));
}

// Every size the rule gives: 800 wide and at most 450 high or 450 high and at most 800 wide,
// even sides, the source's aspect to within a pixel; more than twice the size only on the band.
TEST(GalleryFit, EverySizeIsShownWholeAndUndistorted) {
    // Steps of 37 and 41 give 136 widths and 122 heights, over 16000 sizes, and as both steps are
    // odd, even and odd sides occur in both directions.
    for (int w = 1; w <= 5000; w += 37)
        for (int h = 1; h <= 5000; h += 41) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const GalleryFit fit = photos_fit(w, h);
            // ASSERT ends the test at the first wrong size, where EXPECT could print thousands of
            // failures.
            ASSERT_EQ(fit.width % 2, 0);
            ASSERT_EQ(fit.height % 2, 0);
            const double scale = std::min(800.0 / w, 450.0 / h);
            // True when the picture is under 400 wide and under 225 high. 149 x 124 could grow 3.6
            // times, so it is shown at twice its size, 298 x 248, at x = 251 and y = 101. At
            // exactly 400 x 225 the factor is 2 and the picture fills the whole area, without the
            // band.
            if (scale > 2) {
                ASSERT_TRUE(fit.on_band);
                ASSERT_EQ(fit.width, 2 * w);
                ASSERT_EQ(fit.height, 2 * h);
                ASSERT_EQ(fit.x, (800 - 2 * w) / 2);
                ASSERT_EQ(fit.y, (450 - 2 * h) / 2);
                continue;
            }
            ASSERT_FALSE(fit.on_band);
            ASSERT_TRUE((fit.width == 800 && fit.height <= 450) ||
                        (fit.height == 450 && fit.width <= 800));
            // The side that is not 800 or 450 follows the aspect (a sliver stays 2 high).
            if (fit.width == 800 && h * 800.0 / w >= 2) {
                // One pixel of tolerance is what rounding to an even side needs: 1000 x 329 would
                // be 263.2 high, and the only even height within one pixel is 264.
                ASSERT_LE(std::fabs(fit.height - h * 800.0 / w), 1.0);
            } else if (fit.width != 800 && w * 450.0 / h >= 2) {
                // The same rule for tall pictures, whose height is 450: 1600 x 1200 is limited by
                // its height and becomes 600 wide.
                ASSERT_LE(std::fabs(fit.width - w * 450.0 / h), 1.0);
            }
        }
}

} // namespace
