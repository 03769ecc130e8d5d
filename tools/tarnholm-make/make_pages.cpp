// The pages of the report: body text justified in the left column, the framed photograph
// with its caption and the pull quote on the right; the text runs across the whole panel when
// a page has neither.
#include "tools/tarnholm-make/make_pages.h"

#include "resources/report_contents.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float COLUMN_LEFT = STYLE_PANEL_LEFT;
constexpr float COLUMN_WIDTH = PAGE_COLUMN_WIDTH;             // beside the photograph and quote
constexpr float FULL_WIDTH = STYLE_PANEL_RIGHT - COLUMN_LEFT; // a page of text alone
constexpr float LEADING = 20;
constexpr float PARAGRAPH_GAP = 7;
constexpr float BODY_TOP = 132; // the first baseline under the heading
// Where the photograph's box begins: its frame lies 4 pixels out, at the aside's left.
constexpr int ASIDE_X = static_cast<int>(PAGE_ASIDE_LEFT) + 4, ASIDE_Y = 44;
constexpr float QUOTE_LEADING = 22;

std::string page_number(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d / %d", number, REPORT_PAGE_COUNT);
    return text;
}

// The paragraph's words, runs of one weight each; a word goes on across an emphasis mark.
std::vector<TextWord> paragraph_words(const std::string& paragraph) {
    std::vector<TextPiece> pieces;
    std::string unused;
    text_emphasis(paragraph, &pieces, &unused); // checked when the text was read
    std::vector<TextWord> words(1);
    for (const TextPiece& piece : pieces)
        for (size_t at = 0; at < piece.text.size();) {
            const size_t space = piece.text.find(' ', at);
            const size_t end = space == std::string::npos ? piece.text.size() : space;
            if (end > at)
                words.back().push_back({piece.text.substr(at, end - at), piece.strong});
            if (space != std::string::npos && !words.back().empty())
                words.emplace_back();
            at = end + (space != std::string::npos);
        }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// How many lines of leading the last baseline lies below the page's foot, rounded up.
int lines_over(float last_baseline, float leading) {
    return static_cast<int>(std::ceil((last_baseline - STYLE_TEXT_BOTTOM) / leading - 0.001f));
}

bool too_long(const PageText& text, int number, const char* what, int lines, std::string* error) {
    *error = "report.txt:" + std::to_string(text.line) + ": the " + what + " of page " +
             std::to_string(number) + " \"" + text.heading + "\" is " + std::to_string(lines) +
             (lines == 1 ? " line" : " lines") + " too long";
    return false;
}

// The body wrapped into the column, from the first baseline; false when it passes the foot.
bool draw_body(Picture& page, const PageText& text, int number, float width, std::string* error) {
    std::vector<std::vector<TextLine>> paragraphs;
    float last = BODY_TOP - LEADING - PARAGRAPH_GAP;
    for (const std::string& paragraph : text.paragraphs) {
        paragraphs.push_back(type_wrap_words(style::BODY_TEXT, paragraph_words(paragraph), width));
        last += PARAGRAPH_GAP + LEADING * static_cast<float>(paragraphs.back().size());
    }
    if (last > STYLE_TEXT_BOTTOM)
        return too_long(text, number, "text", lines_over(last, LEADING), error);
    float baseline = BODY_TOP;
    for (const std::vector<TextLine>& lines : paragraphs)
        baseline = type_draw_justified(page, style::BODY_TEXT, COLUMN_LEFT, baseline, width,
                                       LEADING, lines, style::INK) +
                   PARAGRAPH_GAP;
    return true;
}

// The photograph with its caption and, under them, the quote; false when they pass the foot.
bool draw_aside(Picture& page, const PageText& text, const Picture* photo, int number,
                std::string* error) {
    float quote_top = BODY_TOP;
    if (photo) {
        const int x = ASIDE_X + (PAGE_PHOTO_WIDTH - photo->width) / 2;
        const float caption_end =
            style_framed(page, *photo, x, ASIDE_Y, text.caption,
                         PAGE_CAPTION_WIDTH - static_cast<float>(x - ASIDE_X));
        if (caption_end > STYLE_TEXT_BOTTOM)
            return too_long(text, number, "caption", lines_over(caption_end, STYLE_CAPTION_LEADING),
                            error);
        quote_top = std::max(ASIDE_Y + photo->height + 78.0f, caption_end + 41);
    }
    const std::vector<std::string> lines = type_wrap(style::QUOTE, text.quote, PAGE_PHOTO_WIDTH);
    const float last = quote_top + QUOTE_LEADING * (static_cast<float>(lines.size()) - 1);
    if (!lines.empty() && last > STYLE_TEXT_BOTTOM)
        return too_long(text, number, "quote", lines_over(last, QUOTE_LEADING), error);
    float y = quote_top;
    for (const std::string& line : lines) {
        type_draw(page, style::QUOTE, PAGE_ASIDE_LEFT, y, line, look_current().accent.main);
        y += QUOTE_LEADING;
    }
    return true;
}

void draw_foot(Picture& page, int number) {
    style_page_foot(page, look_current().footer, page_number(number));
}

} // namespace

bool pages_typeset(const PageText& text, const Picture* photo, int number, Picture* page,
                   std::string* error) {
    const bool aside = photo || !text.quote.empty();
    const float heading_room = aside ? ASIDE_X - 64.0f : FULL_WIDTH;
    if (type_width(style::HEADING, text.heading) > heading_room) {
        *error = "report.txt:" + std::to_string(text.line) + ": the heading \"" + text.heading +
                 "\" is too wide for the page";
        return false;
    }
    *page = style_panel_page();
    style_page_head(*page, text.kicker, text.heading);
    if (!draw_body(*page, text, number, aside ? COLUMN_WIDTH : FULL_WIDTH, error))
        return false;
    if (aside && !draw_aside(*page, text, photo, number, error))
        return false;
    draw_foot(*page, number);
    return true;
}

Picture pages_closing(int number) {
    const Look& look = look_current();
    Picture page = style_panel_page();
    const Font title = style_fitted(FontFace::SansBold, 38, look.title, FULL_WIDTH);
    style_glow_text(page, title, std::round(400 - type_width(title, look.title) / 2), 196,
                    look.title, style::INK, look.accent.main, 6, 0.35f);
    type_draw_centred(page, style_fitted(FontFace::Sans, 16, look.dates, FULL_WIDTH), 400, 236,
                      look.dates, style::MUTED);
    const float width = type_width(style::KICKER, "THE END OF THE REPORT") + 21 * 2.4f;
    style_spaced_text(page, style::KICKER, std::round(400 - width / 2), 290,
                      "THE END OF THE REPORT", 2.4f, look.accent.main);
    draw_foot(page, number);
    return page;
}

Picture pages_blank(int number) {
    Picture page = style_panel_page();
    draw_foot(page, number);
    return page;
}
