/*
 * Parses the author's three text files and holds the text helpers that go with them. Each parser
 * resets its output, walks the numbered lines of split_lines and stops at the first fault, which
 * fail words as "file:line: what". The report goes through ReportParser, a small state machine:
 * header lines until the first heading, then each page's fields followed by its paragraphs. After
 * the parsers come a UTF-8 check that names line and column, an escaper that makes any bytes
 * showable, and an ordering for names with numbers in them. The check and the escaper share one
 * decoder.
 */
#include "tools/tarnholm-make/make_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

struct TextLine {
    int number; // from 1
    std::string text;
};

std::string trimmed(std::string_view s) {
    // Carriage return counts as space, so files with CRLF line ends read the same as those with
    // LF.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// The text's lines, trimmed, a byte-order mark at the start dropped.
std::vector<TextLine> split_lines(std::string_view text) {
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    std::vector<TextLine> lines;
    int number = 1;
    for (size_t at = 0; at <= text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back({number, trimmed(text.substr(at, end - at))});
        at = end + 1;
    }
    return lines;
}

// Returns false in every case, so that a parser can report and leave in one statement.
bool fail(std::string* error, const char* file, int line, const std::string& what) {
    *error = std::string(file) + ":" + std::to_string(line) + ": " + what;
    return false;
}

// "key: value" with a key of lower-case letters; false when the line has another form.
bool key_value(const std::string& line, std::string* key, std::string* value) {
    // Splits at the first colon, so the value may hold more of them. The value may come back
    // empty, which callers report themselves; on false neither output is touched.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::islower(static_cast<unsigned char>(line[i])))
            return false;
    *key = line.substr(0, colon);
    *value = trimmed(std::string_view(line).substr(colon + 1));
    return true;
}

bool parse_accent(const std::string& value, uint32_t* accent) {
    if (value.size() != 7 || value[0] != '#')
        return false;
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(value[i])));
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        // Each digit moves the earlier ones up four bits: "#1a2b3c" goes 0x1, 0x1a, 0x1a2 and so
        // on to 0x1a2b3c. The letter was lowered above, so capitals are accepted too.
        rgb = rgb << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    *accent = rgb;
    return true;
}

// Writes into the caller's report and error, which must outlive it. The state below belongs to a
// single text, so one object parses once; text_parse_report makes a new one each time over a
// cleared report.
class ReportParser {
public:
    ReportParser(ReportText* report, std::string* error) : report_(report), error_(error) {}

    bool parse(std::string_view text) {
        for (const TextLine& line : split_lines(text))
            if (!take(line))
                return false;
        // The last paragraph may have no blank line or heading after it, so it is closed here.
        if (!end_paragraph())
            return false;
        if (report_->header.title.empty())
            return fail(error_, FILE, 1, "the header has no 'title:' line");
        return true;
    }

private:
    static constexpr const char* FILE = "report.txt";

    // Having no page yet is what marks the header. A '#' at the start of a line is tested first,
    // so it means a heading everywhere, within a paragraph too.
    bool take(const TextLine& line) {
        if (line.text.rfind("#", 0) == 0)
            return heading(line);
        if (report_->pages.empty())
            return line.text.empty() || header_line(line);
        return page_line(line);
    }

    bool header_line(const TextLine& line) {
        std::string key, value;
        if (!key_value(line.text, &key, &value))
            return fail(error_, FILE, line.number,
                        "a header line is 'key: value' and a page begins with '# Heading'");
        ReportHeader& h = report_->header;
        // The four plain text keys share one path through this pointer; "accent" and "photos"
        // leave it null and are handled on their own below.
        std::string* field = key == "title"      ? &h.title
                             : key == "subtitle" ? &h.subtitle
                             : key == "dates"    ? &h.dates
                             : key == "footer"   ? &h.footer
                                                 : nullptr;
        if (!field && key != "accent" && key != "photos")
            return fail(error_, FILE, line.number,
                        "unknown header key '" + key +
                            "' (the keys are title, subtitle, dates, footer, accent, photos)");
        if (std::find(seen_keys_.begin(), seen_keys_.end(), key) != seen_keys_.end())
            return fail(error_, FILE, line.number, "'" + key + ":' is given twice");
        // Recorded by key and not by testing the field for emptiness, so that the repeat check
        // works alike for text, colour and flag.
        seen_keys_.push_back(key);
        if (value.empty())
            return fail(error_, FILE, line.number, "'" + key + ":' has no value");
        if (field) {
            *field = value;
        } else if (key == "accent") {
            if (!parse_accent(value, &h.accent))
                return fail(error_, FILE, line.number,
                            "the accent is a colour '#rrggbb', not '" + value + "'");
            h.has_accent = true;
        } else {
            if (value != "keep")
                return fail(error_, FILE, line.number,
                            "'photos:' takes only 'keep', not '" + value + "'");
            h.keep_photos = true;
        }
        return true;
    }

    bool heading(const TextLine& line) {
        // Must come before the new page is added: end_paragraph stores into the last page, and the
        // open paragraph belongs to the one before. At the first heading nothing is open, since
        // header lines do not gather text.
        if (!end_paragraph())
            return false;
        // Refuses "#Heading", "## Heading" and a lone "#". The line is already trimmed, so "# "
        // arrives here as "#".
        if (line.text.size() < 2 || line.text[1] != ' ' || trimmed(line.text.substr(1)).empty())
            return fail(error_, FILE, line.number, "a page begins with '# ' and its heading");
        if (static_cast<int>(report_->pages.size()) == MAKE_PAGE_LIMIT)
            return fail(error_, FILE, line.number,
                        "a twelfth page: the report has at most " +
                            std::to_string(MAKE_PAGE_LIMIT) + " pages");
        PageText page;
        page.line = line.number;
        page.heading = trimmed(line.text.substr(1));
        report_->pages.push_back(page);
        // Fields may be given once per page, so the list starts afresh with each heading.
        page_fields_.clear();
        return true;
    }

    bool page_line(const TextLine& line) {
        std::string key, value;
        // Only these four keys make a field; another line of that form, such as "note: rain", is
        // ordinary text.
        if (key_value(line.text, &key, &value) &&
            (key == "kicker" || key == "photo" || key == "caption" || key == "quote"))
            return page_field(line, key, value);
        if (line.text.empty())
            return end_paragraph();
        // An emphasis fault is found only when the paragraph ends, so its first line is kept for
        // the message.
        if (paragraph_.empty())
            paragraph_line_ = line.number;
        // Lines are joined with one space, so where the author breaks them does not matter and an
        // emphasis may run from one line to the next.
        paragraph_ += (paragraph_.empty() ? "" : " ") + line.text;
        return true;
    }

    bool page_field(const TextLine& line, const std::string& key, const std::string& value) {
        PageText& page = report_->pages.back();
        // Text counts whether already stored or still being gathered. A blank line between heading
        // and fields is allowed, as it closes nothing.
        if (!page.paragraphs.empty() || !paragraph_.empty())
            return fail(error_, FILE, line.number,
                        "'" + key +
                            ":' after the page's text: a page's fields come right under "
                            "its heading");
        if (std::find(page_fields_.begin(), page_fields_.end(), key) != page_fields_.end())
            return fail(error_, FILE, line.number, "'" + key + ":' is given twice on this page");
        page_fields_.push_back(key);
        if (value.empty())
            return fail(error_, FILE, line.number, "'" + key + ":' has no value");
        if (key == "kicker") {
            page.kicker = value;
        } else if (key == "photo") {
            page.photo = value;
            // The line is kept with the page, so that later steps can name it.
            page.photo_line = line.number;
        } else if (key == "caption") {
            page.caption = value;
            page.caption_line = line.number;
        } else {
            page.quote = value;
        }
        return true;
    }

    // Does nothing when no paragraph is open, so runs of blank lines add no empty paragraphs.
    bool end_paragraph() {
        if (paragraph_.empty())
            return true;
        std::vector<TextPiece> pieces;
        std::string why;
        // Run here only to find an unclosed emphasis while the line number is known. The pieces
        // are dropped and the paragraph is stored with its marks, so whoever draws it has to split
        // it again.
        if (!text_emphasis(paragraph_, &pieces, &why))
            return fail(error_, FILE, paragraph_line_, why);
        report_->pages.back().paragraphs.push_back(paragraph_);
        paragraph_.clear();
        return true;
    }

    ReportText* report_;
    std::string* error_;
    std::vector<std::string> seen_keys_;   // the header's keys so far
    std::vector<std::string> page_fields_; // the current page's fields so far
    std::string paragraph_;                // the paragraph being gathered
    int paragraph_line_ = 0;               // where it began
};

} // namespace

bool text_parse_report(std::string_view text, ReportText* report, std::string* error) {
    *report = ReportText{};
    return ReportParser(report, error).parse(text);
}

// Each '*' switches between plain and strong: "a *b* c" gives "a " plain, "b" strong and " c"
// plain. On failure *pieces still holds what was split so far.
bool text_emphasis(std::string_view paragraph, std::vector<TextPiece>* pieces, std::string* error) {
    pieces->clear();
    std::string piece;
    bool strong = false;
    // Empty pieces are left out, so "**" switches twice and adds nothing.
    auto flush = [&] {
        if (!piece.empty())
            pieces->push_back({piece, strong});
        piece.clear();
    };
    for (size_t i = 0; i < paragraph.size(); ++i) {
        // Only a backslash right before '*' is an escape; other backslashes are kept as text.
        if (paragraph[i] == '\\' && i + 1 < paragraph.size() && paragraph[i + 1] == '*') {
            piece += '*';
            ++i;
        } else if (paragraph[i] == '*') {
            // The flush has to come before the switch, as the text gathered so far has the old
            // weight.
            flush();
            strong = !strong;
        } else {
            piece += paragraph[i];
        }
    }
    flush();
    if (strong) {
        *error = "an emphasis opened with '*' is not closed in this paragraph (write \\* for an "
                 "asterisk)";
        return false;
    }
    return true;
}

bool text_parse_credits(std::string_view text, CreditsText* credits, std::string* error) {
    *credits = CreditsText{};
    bool closing = false;
    for (const TextLine& line : split_lines(text)) {
        if (line.text.empty()) {
            // Blank lines above the first credit are skipped; the first one below it ends the
            // credits for good. Everything after is closing text, colons or not, joined into one
            // paragraph even across blank lines.
            closing = closing || !credits->lines.empty();
            continue;
        }
        if (closing) {
            credits->closing += (credits->closing.empty() ? "" : " ") + line.text;
            continue;
        }
        const size_t colon = line.text.find(':');
        CreditLine credit;
        if (colon != std::string::npos) {
            credit.role = trimmed(std::string_view(line.text).substr(0, colon));
            credit.names = trimmed(std::string_view(line.text).substr(colon + 1));
        }
        // A line without a colon leaves both parts empty and is caught here as well.
        if (credit.role.empty() || credit.names.empty())
            return fail(error, "credits.txt", line.number, "a credit is 'role: names'");
        credits->lines.push_back(credit);
    }
    return true;
}

bool text_parse_songs(std::string_view text, std::vector<SongText>* songs, std::string* error) {
    // Always three places, so that a song the file leaves out is an entry with empty texts and
    // index N - 1 is valid for every accepted N.
    songs->assign(3, SongText{});
    std::vector<bool> seen(3, false);
    for (const TextLine& line : split_lines(text)) {
        if (line.text.empty())
            continue;
        const size_t colon = line.text.find(':');
        // Without a colon this takes the whole line, which is harmless because the next test
        // refuses it.
        const std::string number = trimmed(std::string_view(line.text).substr(0, colon));
        if (colon == std::string::npos || (number != "1" && number != "2" && number != "3"))
            return fail(error, "songs.txt", line.number,
                        "a song line is 'N: title / artist' with N 1, 2 or 3");
        const size_t index = static_cast<size_t>(number[0] - '1');
        if (seen[index])
            return fail(error, "songs.txt", line.number, "song " + number + " is named twice");
        seen[index] = true;
        std::vector<std::string> parts;
        std::string_view rest = std::string_view(line.text).substr(colon + 1);
        // Splits at the first two " / " only, so "2: A / B / C / D" gives "A", "B" and "C / D".
        // The spaces are part of the mark: a title such as "On/Off" stays whole.
        for (size_t slash; parts.size() < 2 && (slash = rest.find(" / ")) != std::string::npos;) {
            parts.push_back(trimmed(rest.substr(0, slash)));
            rest.remove_prefix(slash + 3);
        }
        parts.push_back(trimmed(rest));
        // Pads the parts that were not given with empty strings, so all three can be read below.
        parts.resize(3);
        if (parts[0].empty())
            return fail(error, "songs.txt", line.number, "song " + number + " has no title");
        (*songs)[index] = {parts[0], parts[1], parts[2]};
    }
    return true;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when there is none.
size_t utf8_length(std::string_view text, size_t at) {
    // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
    // of the text fails without a bounds check at each step.
    const auto byte = [&](size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    const auto tail = [&](size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (lead < 0x80)
        return 1;
    // Leads 0x80 to 0xc1 fall through to 0: they are stray continuation bytes or could only begin
    // overlong forms.
    if (lead >= 0xc2 && lead <= 0xdf)
        return tail(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // The second byte's range is narrowed where the lead alone does not rule out bad values:
        // e0 80 would be overlong, and ed a0 would begin the surrogates at U+D800.
        const bool second = lead == 0xe0   ? tail(1, 0xa0)
                            : lead == 0xed ? tail(1, 0x80, 0x9f)
                                           : tail(1);
        return second && tail(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // The same for four bytes: f0 80 would be overlong, and f4 90 would be U+110000, past the
        // last code point.
        const bool second = lead == 0xf0   ? tail(1, 0x90)
                            : lead == 0xf4 ? tail(1, 0x80, 0x8f)
                                           : tail(1);
        return second && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// The code point of a well-formed sequence of the given length.
char32_t utf8_value(std::string_view text, size_t at, size_t length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The mask keeps the lead's payload bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4. For e2 80
    // a6 the value goes 0x2, 0x80, 0x2026.
    char32_t value = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i)
        value = value << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    return value;
}

// The C0 and C1 controls with DEL, and the bidirectional embeddings, overrides and isolates, which
// would change the order in which the text around them is shown.
bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool text_check_utf8(std::string_view text, const char* file, std::string* error) {
    int line = 1, column = 1;
    // The column counts characters, not bytes, since each pass steps over one whole sequence.
    for (size_t at = 0; at < text.size(); ++column) {
        const size_t length = utf8_length(text, at);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[at]));
            return fail(error, file, line,
                        std::string("not UTF-8 (the byte ") + byte + " in column " +
                            std::to_string(column) + "): save the file as UTF-8");
        }
        if (text[at] == '\n') {
            ++line;
            // The loop's own increment makes this 1 for the first character of the next line.
            column = 0;
        }
        at += length;
    }
    return true;
}

std::string text_printable(std::string_view text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8_length(text, at);
        const char32_t c = length == 0 ? 0 : utf8_value(text, at, length);
        char escape[16];
        if (length == 0)
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
        else if (c == '\n' || c == '\t' || c == '\r')
            std::snprintf(escape, sizeof escape, "\\%c", c == '\n' ? 'n' : c == '\t' ? 't' : 'r');
        else if (c < 0x80 && needs_escape(c))
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
        else if (needs_escape(c))
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        else
            escape[0] = '\0';
        // An empty escape means that the character can be shown as it is. A bad byte always has an
        // escape, so the append never sees length 0.
        if (escape[0] != '\0')
            shown += escape;
        else
            shown.append(text.substr(at, length));
        at += length == 0 ? 1 : length;
    }
    return shown;
}

// Orders runs of digits by value and the rest by byte, so "photo2" comes before "photo10". It is a
// strict order: only identical strings are less in neither direction, so sorting does not depend
// on the input's order.
bool text_natural_less(const std::string& a, const std::string& b) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            // Equal values compare equal whatever their leading zeros; the bytes decide later.
            std::string_view da = std::string_view(a).substr(i, ei - i);
            std::string_view db = std::string_view(b).substr(j, ej - j);
            // Keeps one digit, so that "000" becomes "0" and not an empty run.
            while (da.size() > 1 && da.front() == '0')
                da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0')
                db.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, and runs of one length
            // compare digit by digit. Nothing is converted, so no run is too long.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            i = ei;
            j = ej;
        } else {
            // Also taken when just one side is a digit. Compared as unsigned, so bytes of 0x80 and
            // above sort after ASCII.
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // One string ran out first, and the shorter one is less: "a" comes before "ab".
    if (i < a.size() || j < b.size())
        return j < b.size() && i >= a.size();
    // Reached when the two differ at most in leading zeros: "img01" comes before "img1" because
    // '0' is below '1'.
    return a < b;
}
