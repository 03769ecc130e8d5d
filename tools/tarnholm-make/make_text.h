// The text files of a report folder read into their parts: report.txt (the header and the
// pages), credits.txt and songs.txt. Parsing checks the form only; whether a page's text fits
// is for the typesetting (make_pages.h). Every failure is one line naming the file and line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReportHeader {
    std::string title;
    std::string subtitle;
    std::string dates;
    std::string footer;
    bool has_accent = false;
    uint32_t accent = 0; // 0xRRGGBB when has_accent
    bool keep_photos = false;
};

struct PageText {
    int line = 0; // of its "# Heading" line in report.txt
    std::string heading;
    std::string kicker;
    std::string photo; // a file of the folder, or empty
    int photo_line = 0;
    std::string caption;
    int caption_line = 0;
    std::string quote;
    // Each paragraph's lines joined by single spaces, *emphasis* marks still in.
    std::vector<std::string> paragraphs;
};

struct ReportText {
    ReportHeader header;
    std::vector<PageText> pages;
};

constexpr int MAKE_PAGE_LIMIT = 11;

// Reads report.txt's text. False with "report.txt:LINE: what" in *error on a header line that
// is not "key: value", an unknown, repeated or empty key, a bad accent or photos value, no
// title, a twelfth page, an empty heading or an emphasis left open.
bool text_parse_report(std::string_view text, ReportText* report, std::string* error);

// A stretch of a paragraph in one weight.
struct TextPiece {
    std::string text;
    bool strong;
};
// The paragraph cut where its emphasis begins and ends: "*...*" marks strong text, "\*" is an
// asterisk. False with the reason in *error when an emphasis is not closed.
bool text_emphasis(std::string_view paragraph, std::vector<TextPiece>* pieces, std::string* error);

struct CreditLine {
    std::string role;
    std::string names;
};
struct CreditsText {
    std::vector<CreditLine> lines;
    std::string closing; // the paragraph after a blank line, or empty
};
// Reads credits.txt's text: "role: names" lines, then optionally a blank line and a closing
// paragraph. False with "credits.txt:LINE: what" in *error.
bool text_parse_credits(std::string_view text, CreditsText* credits, std::string* error);

struct SongText {
    std::string title;
    std::string artist;
    std::string about; // a line about the song on the music page, or empty
};
// Reads songs.txt's text: "N: title / artist" lines, N 1 to 3, with an optional third
// " / about" part. songs gets three entries, empty where no line names that song. False with
// "songs.txt:LINE: what" in *error.
bool text_parse_songs(std::string_view text, std::vector<SongText>* songs, std::string* error);

// Whether the text is UTF-8 throughout (a byte-order mark allowed). False with
// "FILE:LINE: ..." in *error naming the first byte that is not, and its column.
bool text_check_utf8(std::string_view text, const char* file, std::string* error);
// The text as a terminal may show it: control characters (C0, DEL, C1, the ones that turn the
// direction of text) and bytes that are not UTF-8 written as escapes such as "\x1b", the
// rest unchanged.
std::string text_printable(std::string_view text);

// Orders names as people count: runs of digits by their value ("2" before "10"), the rest by
// bytes. True when a comes before b.
bool text_natural_less(const std::string& a, const std::string& b);
