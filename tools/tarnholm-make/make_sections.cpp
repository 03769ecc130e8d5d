/*
 * Draws two panel pages in the current look: the credits and the music. The credits flow down a
 * running baseline and are refused once a line would pass STYLE_TEXT_BOTTOM, while the music page
 * places at most two cards at fixed steps and has no failure to report.
 */
#include "tools/tarnholm-make/make_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr float ROLE_RIGHT = 200; // the roles end here, right-aligned, from the panel's left
constexpr float NAMES_LEFT = 220;
constexpr float CREDIT_STEP = 27;   // from one credit to the next
constexpr float NAMES_LEADING = 19; // between the lines of one credit's names
constexpr float CLOSING_LEFT = 80;  // the closing paragraph's column
constexpr float CLOSING_WIDTH = 640;

std::string upper_ascii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Returns false in every case, so that a caller can report and fail in one statement. Subtracting
// 0.001 keeps float noise from adding a line: an overrun of 19 counts as 1, one of 20 as 2.
bool credits_too_long(int line, float last, std::string* error) {
    const int lines =
        static_cast<int>(std::ceil((last - STYLE_TEXT_BOTTOM) / NAMES_LEADING - 0.001f));
    *error = "credits.txt:" + std::to_string(line) + ": the credits are " + std::to_string(lines) +
             (lines == 1 ? " line" : " lines") + " too long for the page";
    return false;
}

} // namespace

// On failure *page is left partly drawn, with the credits that still fitted, so it is usable only
// when the result is true.
bool sections_credits(const CreditsText& credits, Picture* page, std::string* error) {
    const Look& look = look_current();
    *page = style_panel_page();
    float y = style_page_head(*page, "WHO MADE THIS", "Credits");
    // Counts along with the credits for the error message, which takes them to stand on
    // consecutive lines from the first.
    int line = 1;
    for (const CreditLine& c : credits.lines) {
        const std::vector<std::string> names =
            type_wrap(style::BODY, c.names, STYLE_PANEL_RIGHT - NAMES_LEFT);
        const std::vector<std::string> roles =
            type_wrap(style::BODY_BOLD, c.role, ROLE_RIGHT - STYLE_PANEL_LEFT);
        // The taller column sets the height of the credit. With three lines of names and one of
        // role, last is y + 38 and the next credit starts at y + 65.
        const size_t rows = std::max(names.size(), roles.size());
        const float last = y + NAMES_LEADING * static_cast<float>(rows - 1);
        if (last > STYLE_TEXT_BOTTOM)
            return credits_too_long(line, last, error);
        for (size_t i = 0; i < roles.size(); ++i)
            type_draw_right(*page, style::BODY_BOLD, ROLE_RIGHT,
                            y + NAMES_LEADING * static_cast<float>(i), roles[i], look.accent.main);
        for (size_t i = 0; i < names.size(); ++i)
            type_draw(*page, style::BODY, NAMES_LEFT, y + NAMES_LEADING * static_cast<float>(i),
                      names[i], style::INK);
        y = last + CREDIT_STEP;
        ++line;
    }
    y += 6;
    const std::vector<std::string> closing = type_wrap(style::BODY, credits.closing, CLOSING_WIDTH);
    // The size becomes a float before 1 is taken off, so an empty closing gives y - 19 instead of
    // a wrapped unsigned number.
    const float last = y + NAMES_LEADING * (static_cast<float>(closing.size()) - 1);
    if (!closing.empty() && last > STYLE_TEXT_BOTTOM)
        return credits_too_long(line + 1, last, error);
    for (const std::string& text : closing) {
        type_draw(*page, style::BODY, CLOSING_LEFT, y, text, style::MUTED);
        y += NAMES_LEADING;
    }
    style_page_foot(*page, look.footer, upper_ascii(look.title));
    return true;
}

namespace {

// One song's card: its key, title, artist and the line about it, with a small level meter.
void song_card(Picture& page, float y, int number, const SongText& song) {
    const std::string key = std::to_string(number);
    style_gradient_rect(page, 48, y - 26, 752, y + 62, 8, rgb_hex(0x19224a), rgb_hex(0x111735));
    pic_round_frame(page, 48, y - 26, 752, y + 62, 8, style::EDGE, 1);
    style_keycap(page, 68, y + 18, key, Font{FontFace::SansBold, 20});
    const std::string by = song.artist.empty() ? "" : "by " + song.artist;
    // Title, a gap of 12 and the artist share 520 pixels from x = 124, which ends them at 644,
    // short of the meter at 660. An artist 100 wide leaves the title 408.
    const float room = 520 - (by.empty() ? 0 : type_width(style::BODY, by) + 12);
    const float x = type_draw(page, style_fitted(FontFace::SansBold, 20, song.title, room), 124,
                              y + 2, song.title, style::INK);
    type_draw(page, style::BODY, x + 12, y + 2, by, look_current().accent.main);
    float line_y = y + 26;
    for (const std::string& line : type_wrap(style::BODY, song.about, 500)) {
        // Baselines y + 26 and y + 45 pass; a third at y + 64 would leave the card, so the rest of
        // the text is dropped without an error.
        if (line_y > y + 50)
            break; // the card holds two lines
        type_draw(page, style::BODY, 124, line_y, line, style::MUTED);
        line_y += 19;
    }
    // The seed depends on the song's number alone, so a card keeps its bar pattern whatever its
    // text: for song 1 the character '1' is 49, giving 6419.
    Rng rng(static_cast<uint64_t>(key[0]) * 131);
    for (int i = 0; i < 14; ++i) {
        const float h = 8 + 30 * rng.uniform();
        pic_round_rect(page, 660 + i * 6.0f, y + 40 - h, 664 + i * 6.0f, y + 40, 1,
                       mix(style::CYAN, look_current().accent.main, h / 38), 0.8f);
    }
}

} // namespace

Picture sections_music(const std::vector<SongText>& songs, bool hidden_song) {
    Picture page = style_panel_page();
    style_page_head(page, "THE SOUNDTRACK", "Music");
    float y = 150;
    int shown = 0;
    for (int n = 1; n <= 2 && n <= static_cast<int>(songs.size()); ++n) {
        // An untitled song takes no space but keeps its number: if only the second has a title,
        // its card stands in the first place with key 2.
        if (songs[static_cast<size_t>(n - 1)].title.empty())
            continue;
        song_card(page, y, n, songs[static_cast<size_t>(n - 1)]);
        // A card is 88 high, so this leaves 24 between cards; the second ends at 324, above the
        // hint at 372.
        y += 112;
        ++shown;
    }
    const char* hint = shown == 2   ? "Press 1 or 2 to choose; the song plays on in every section."
                       : shown == 1 ? "The song plays on in every section."
                                    : "This report has no music.";
    type_draw(page, style::BODY, 64, 372, hint, style::INK);
    style_page_foot(page,
                    hidden_song ? "Some say there is a third song, but nobody found the key."
                                : look_current().footer,
                    "MUSIC");
    return page;
}
