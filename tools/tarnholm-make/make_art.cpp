// The artwork around the report: the background with its title, menu, band and footer, the
// lit menu buttons, the loading and instructions pages and the flares; the look in force and
// the pieces the pages share.
#include "tools/tarnholm-make/make_art.h"

#include "render/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace {

Look look_in_force;            // set by look_set
Picture look_drawn;            // the background of look_in_force, drawn on first use
Picture look_panelled;         // its band with a page's panel, drawn with it
bool look_drawn_valid = false; // whether the two belong to look_in_force

// Header, band and footer share these two edges, so they meet without a gap or an overlap.
constexpr int HEADER_HEIGHT = CONTENT_TOP;
constexpr int FOOTER_TOP = CONTENT_TOP + CONTENT_HEIGHT;

// Painted from back to front: the gradient with the aurora, then the stars, then the hills, which
// must come last to cover the stars low in the sky.
void draw_sky(Picture& bg) {
    for (int y = 0; y < HEADER_HEIGHT; ++y) {
        const float v = static_cast<float>(y) / HEADER_HEIGHT;
        for (int x = 0; x < bg.width; ++x) {
            Rgb c = mix(rgb_hex(0x04060e), rgb_hex(0x121b3e), v);
            // A faint aurora drifting across the sky.
            const float n = fbm(x * 0.004f, y * 0.03f, 2001, 4);
            // A bell curve over the height. Its centre wanders with the noise: n = 0.5 puts it at
            // v = 0.45, n = 0.7 at 0.50. The factor 5 lets it fall to about 0.37 at a fifth of the
            // header's height from the centre.
            const float band = std::exp(-std::pow((v - 0.45f - 0.25f * (n - 0.5f)) * 5, 2.0f));
            c = c + mix(rgb_hex(0x1b6a7a), rgb_hex(0x4a2a7a), clamp01(x / 800.0f)) *
                        (band * smoothstep(0.45f, 0.75f, n) * 0.35f);
            bg.at(x, y) = c;
        }
    }
    // The fixed seed gives the same stars on every run. One more or one fewer draw in the loop
    // would move all the stars after it.
    Rng rng(18072001);
    for (int i = 0; i < 140; ++i) {
        const float x = rng.range(0, 800), y = rng.range(0, 110);
        // The cube makes most stars faint: a draw of 0.5 becomes 0.125, a strength of 0.225, while
        // a draw near 1 gives 0.75.
        const float b = std::pow(rng.uniform(), 3.0f);
        pic_add(bg, static_cast<int>(x), static_cast<int>(y), rgb_hex(0xcfdcff), 0.15f + 0.6f * b);
    }
    // Hills along the foot of the header, dark against the glow.
    for (int x = 0; x < bg.width; ++x) {
        const float top = 112 - 18 * fbm(x / 800.0f * 5, 0.3f, 77, 5);
        // The first row is covered only in part, which smooths the ridge: with top = 100.3, row
        // 100 is mixed in by 0.7 and row 101 in full.
        for (int y = static_cast<int>(top); y < HEADER_HEIGHT; ++y)
            bg.at(x, y) = mix(bg.at(x, y), rgb_hex(0x070912), clamp01(y + 1 - top));
    }
}

// The title, the spaced subtitle with its glow and the line of dates, left of the menu.
void draw_title(Picture& bg) {
    const Look& look = look_current();
    // The title starts at x = 28, so a line no wider than this ends at least 16 pixels before the
    // menu.
    const float room = MENU_PLACES[0].x - 44.0f;
    const Font title = style_fitted(FontFace::SansBold, 44, look.title, room);
    style_glow_text(bg, title, 28, 62, look.title, rgb_hex(0xfff2dc), look.accent.main, 7, 0.55f);
    // The spacing takes 7.5 pixels per character out of the room before the font is fitted; 20
    // characters leave 150 pixels less. size() counts bytes, so letters outside ASCII only make
    // the reserve larger.
    const Font sub = style_fitted(FontFace::SansBold, 19, look.subtitle,
                                  room - 7.5f * static_cast<float>(look.subtitle.size()));
    // The glow needs the shape of the spaced text as a mask. It is found by drawing the text on a
    // copy and taking the difference from the untouched background.
    Mask glow = mask_make(bg.width, bg.height);
    Picture scratch = bg;
    const float end = style_spaced_text(scratch, sub, 31, 92, look.subtitle, 7.5f, style::CYAN);
    // Only the box around the text is compared. Its right end follows the drawn width and is held
    // inside the picture.
    for (int y = 60; y < 110; ++y)
        for (int x = 20; x < std::min(bg.width, static_cast<int>(end) + 10); ++x) {
            // Pixels the text did not touch differ by zero and stay out of the mask; a summed
            // difference of 0.5 or more counts as full.
            const Rgb d = scratch.at(x, y) - bg.at(x, y);
            glow.at(x, y) = clamp01((d.r + d.g + d.b) * 2);
        }
    mask_blur(glow, 4);
    pic_paint_mask(bg, glow, 0, 0, style::CYAN, 0.45f);
    // Drawn again over the blurred glow, so the letters themselves stay sharp.
    style_spaced_text(bg, sub, 31, 92, look.subtitle, 7.5f, rgb_hex(0xbff0ff));
    const std::string dates = "the party report  \u00b7  " + look.dates;
    type_draw(bg, style_fitted(FontFace::Sans, style::SMALL.pixels, dates, room), 32, 116, dates,
              style::MUTED);
}

void draw_header(Picture& bg) {
    draw_sky(bg);
    draw_title(bg);
    // The accent line between header and band, fading out at both ends.
    const Rgb accent = look_current().accent.main;
    for (int x = 0; x < bg.width; ++x) {
        // Half a sine wave over the width: almost 0 at both edges and 1 in the middle. The line is
        // mixed into the sky, so the sky must be there already.
        const float fade = std::sin(3.14159f * (x + 0.5f) / bg.width);
        bg.at(x, HEADER_HEIGHT - 1) = mix(bg.at(x, HEADER_HEIGHT - 1), accent, 0.75f * fade);
        bg.at(x, HEADER_HEIGHT - 2) = mix(bg.at(x, HEADER_HEIGHT - 2), accent, 0.2f * fade);
    }
}

// The quiet pattern of the content band: a faint diagonal lattice over a soft light from
// above, darkening to the edges.
void draw_band(Picture& bg) {
    for (int y = CONTENT_TOP; y < FOOTER_TOP; ++y) {
        const float v = static_cast<float>(y - CONTENT_TOP) / CONTENT_HEIGHT;
        for (int x = 0; x < bg.width; ++x) {
            const float u = static_cast<float>(x) / bg.width;
            Rgb c = mix(rgb_hex(0x0e1430), rgb_hex(0x080b1a), v);
            // The light is 1 at the middle of the top edge. At the sides of that edge it is about
            // 0.47 (e to the -0.75), and at the middle of the foot about 0.02 (e to the -4).
            const float light = std::exp(-((u - 0.5f) * (u - 0.5f) * 3 + v * v * 4));
            c = c + rgb_hex(0x141c40) * (0.5f * light);
            // Lines where x + y or x - y is a multiple of 28. x - y can be negative, and so would
            // its remainder; adding 2800, which is 100 times 28, keeps it positive and leaves the
            // pattern where it is.
            const int a = (x + y) % 28, b = (x - y + 2800) % 28;
            // One test for both directions, so a crossing is brightened once and does not show as
            // a dot.
            if (a == 0 || b == 0)
                c = c + rgb_hex(0x1a2350) * 0.3f;
            bg.at(x, y) = c;
        }
    }
}

void draw_footer(Picture& bg) {
    for (int y = FOOTER_TOP; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < bg.width; ++x)
            bg.at(x, y) = mix(rgb_hex(0x0a0e20), rgb_hex(0x05070f),
                              static_cast<float>(y - FOOTER_TOP) / (SCREEN_HEIGHT - FOOTER_TOP));
    for (int x = 0; x < bg.width; ++x)
        bg.at(x, FOOTER_TOP) = mix(bg.at(x, FOOTER_TOP), style::EDGE, 0.9f);
    const float cy = FOOTER_TOP + 9.5f;
    const Font key{FontFace::SansBold, 9};
    // The left group runs forwards: each call returns the x from which the next piece is placed.
    float x = style_keycap(bg, 12, cy, "F1", key) + 5;
    x = type_draw(bg, style::SMALL, x, cy + 4, "help", style::MUTED) + 16;
    x = style_keycap(bg, x, cy, "Esc", key) + 5;
    type_draw(bg, style::SMALL, x, cy + 4, "quit", style::MUTED);
    const std::string right = "sections       pages and pictures";
    // The right side is laid out backwards from the edge: a margin of 12, the text, then its two
    // keys from 48 pixels before the text.
    float rx = 800 - 12 - type_width(style::SMALL, "pages and pictures");
    type_draw(bg, style::SMALL, rx, cy + 4, "pages and pictures", style::MUTED);
    rx = style_keycap(bg, rx - 48, cy, "\u2190", key);
    style_keycap(bg, rx + 3, cy, "\u2192", key);
    // The second group ends 16 pixels before the keys of the first, so the first group's text and
    // its 48 pixels for keys are taken off again.
    rx = 800 - 12 - type_width(style::SMALL, "pages and pictures") - 48 - 16 -
         type_width(style::SMALL, "sections");
    type_draw(bg, style::SMALL, rx, cy + 4, "sections", style::MUTED);
    rx = style_keycap(bg, rx - 48, cy, "\u2191", key);
    style_keycap(bg, rx + 3, cy, "\u2193", key);
}

const Font MENU_FONT{FontFace::SansBold, 12};

// Lit and unlit buttons share the outline, the font and the label's place, so a lit one covers the
// unlit one exactly and the label does not shift. The place is a parameter because art_hilite
// draws into a picture of the button's own size.
void draw_button(Picture& pic, float x, float y, int index, bool lit) {
    const float x1 = x + MENU_WIDTH, y1 = y + MENU_HEIGHT;
    if (lit) {
        const Accent& accent = look_current().accent;
        style_gradient_rect(pic, x, y, x1, y1, 5, accent.light, accent.deep);
        pic_round_frame(pic, x, y, x1, y1, 5, rgb_hex(0xfff0c8), 0.8f);
        pic_disc(pic, x + 13, y + 11, 3.2f, rgb_hex(0x2a1406), 1);
        type_draw_centred(pic, MENU_FONT, x + MENU_WIDTH / 2.0f, y + 15.5f, MENU_LABELS[index],
                          rgb_hex(0x24120a));
    } else {
        style_gradient_rect(pic, x, y, x1, y1, 5, rgb_hex(0x18203f), rgb_hex(0x0f1430));
        pic_round_frame(pic, x, y, x1, y1, 5, style::EDGE, 0.9f);
        pic_disc(pic, x + 13, y + 11, 2.5f, style::EDGE, 1);
        type_draw_centred(pic, MENU_FONT, x + MENU_WIDTH / 2.0f, y + 15.5f, MENU_LABELS[index],
                          style::MUTED);
    }
}

// The viewer draws only the lit button, so every background carries the unlit menu.
Picture draw_background() {
    const Look& look = look_current();
    Picture bg = look.background;
    // A background supplied with the look is used as it is, without the drawn title, band or
    // footer; only the menu is added. An empty picture means there is none.
    if (bg.px.empty()) {
        bg = pic_make(SCREEN_WIDTH, SCREEN_HEIGHT, style::NIGHT);
        draw_header(bg);
        draw_band(bg);
        draw_footer(bg);
    }
    for (int i = 0; i < MENU_SIZE; ++i)
        draw_button(bg, static_cast<float>(MENU_PLACES[i].x), static_cast<float>(MENU_PLACES[i].y),
                    i, false);
    return bg;
}

void draw_panel(Picture& page) {
    // A soft shadow under the panel, then the panel itself.
    Mask shadow = mask_make(page.width, page.height);
    // The panel's rectangle moved 2 pixels right and 4 down, so the shadow shows mostly below it.
    // The coordinates are those of a page, not of the screen.
    mask_round_rect(shadow, 22, 20, 782, 438, 12);
    mask_blur(shadow, 6);
    pic_paint_mask(page, shadow, 0, 0, rgb_hex(0x000000), 0.6f);
    style_gradient_rect(page, 20, 16, 780, 434, 10, rgb_hex(0x141b3c), rgb_hex(0x0c1029));
    pic_round_frame(page, 20, 16, 780, 434, 10, style::EDGE, 0.9f);
}

// Exact comparison is enough, since the question is whether the same values were set again, not
// whether two colours look alike.
bool same_colour(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Every field the background is drawn from must be compared here. One left out would let look_set
// keep a background drawn with the old value.
bool same_look(const Look& a, const Look& b) {
    const auto same_accent = [](const Accent& x, const Accent& y) {
        return same_colour(x.main, y.main) && same_colour(x.light, y.light) &&
               same_colour(x.deep, y.deep) && same_colour(x.flare, y.flare);
    };
    // The sizes are compared as well as the pixels, because pictures of 2 x 8 and 4 x 4 hold
    // equally many.
    const Picture &p = a.background, &q = b.background;
    return a.title == b.title && a.subtitle == b.subtitle && a.dates == b.dates &&
           a.footer == b.footer && same_accent(a.accent, b.accent) && p.width == q.width &&
           p.height == q.height &&
           std::equal(p.px.begin(), p.px.end(), q.px.begin(), q.px.end(), same_colour);
}

} // namespace

void look_set(const Look& look) {
    // The same look again (reports built one after another) keeps its drawn background.
    look_drawn_valid = look_drawn_valid && same_look(look, look_in_force);
    look_in_force = look;
}

// The reference is to the one shared look, so its contents change with the next look_set.
const Look& look_current() {
    return look_in_force;
}

// The first call after a new look does the drawing and sets type, so the look must be set and the
// fonts open by then. There is no lock around it; the first call must not run on several threads
// at once.
const Picture& look_background() {
    if (!look_drawn_valid) {
        look_drawn = draw_background();
        // Marked valid before style_band is called, so that a call from there back to this
        // function would get the finished picture and not start drawing again.
        look_drawn_valid = true;
        look_panelled = style_band();
        draw_panel(look_panelled);
    }
    return look_drawn;
}

Picture style_panel_page() {
    // Called only to bring look_panelled up to date; the caller gets a copy it may paint on.
    look_background();
    return look_panelled;
}

Picture art_background() {
    return look_background();
}

Picture art_hilite(int index) {
    const Picture& bg = look_background();
    Picture lit = pic_make(MENU_WIDTH, MENU_HEIGHT, {});
    // The rounded corners leave some of what lies beneath in sight, so the piece is filled from
    // the background before the button is drawn.
    for (int y = 0; y < MENU_HEIGHT; ++y)
        for (int x = 0; x < MENU_WIDTH; ++x)
            lit.at(x, y) = bg.at(MENU_PLACES[index].x + x, MENU_PLACES[index].y + y);
    draw_button(lit, 0, 0, index, true);
    return lit;
}

Picture art_loading() {
    const Look& look = look_current();
    Picture page = style_band();
    pic_glow(page, 400, 200, 120, rgb_hex(0x2a1c40) * 0.8f);
    const Font big{FontFace::SansBold, 34};
    style_glow_text(page, big, std::round(400 - type_width(big, "Loading the report") / 2), 196,
                    "Loading the report", style::INK, look.accent.main, 6, 0.35f);
    // A progress bar, a third full, in the style of the menu.
    style_gradient_rect(page, 250, 226, 550, 240, 7, rgb_hex(0x141b3c), rgb_hex(0x0c1029));
    pic_round_frame(page, 250, 226, 550, 240, 7, style::EDGE, 1);
    // The filling lies 2 pixels inside the bar and ends at x = 360, where the glow below is
    // centred.
    style_gradient_rect(page, 252, 228, 360, 238, 5, look.accent.light, look.accent.deep);
    pic_glow(page, 360, 233, 8, look.accent.main * 0.5f);
    const std::string what = "pictures, pages and music from " + look.title;
    // A long title shrinks the font until the line fits 700 pixels, which leaves 50 free on each
    // side.
    type_draw_centred(page, style_fitted(FontFace::Sans, style::BODY.pixels, what, 700), 400, 278,
                      what, style::MUTED);
    type_draw_centred(page, style::SMALL, 400, 300, "the music starts in a moment", style::MUTED);
    return page;
}

namespace {

// One row of the table of keys: the caps from x = 64, the name at 160 and the wrapped explanation
// from 300.
struct KeyRow {
    std::vector<std::string> keys;
    std::string what;
    std::string detail;
};

// "Welcome to" and the title, or just "Welcome" when the two do not fit on the page.
std::string welcome_heading() {
    const std::string full = "Welcome to " + look_current().title;
    return type_width(style::HEADING, full) <= STYLE_PANEL_RIGHT - STYLE_PANEL_LEFT ? full
                                                                                    : "Welcome";
}

} // namespace

Picture art_instructions() {
    Picture page = style_panel_page();
    float y = style_page_head(page, "HOW TO READ THIS REPORT", welcome_heading());
    const KeyRow rows[] = {
        {{"\u2191", "\u2193"},
         "Sections",
         "Move through the menu: Report, Pictures, Credits, Music."},
        {{"\u2190", "\u2192"},
         "Pages, pictures",
         "Turn the eleven report pages; browse the 38 photographs."},
        {{"1", "2"}, "Songs", "On the music page, choose the song that plays."},
        {{"F1"}, "Help", "Shows this page again; any key returns to where you were."},
        {{"Esc"}, "Quit", "Leaves the report."},
    };
    const Font key{FontFace::SansBold, 15};
    y += 6;
    for (const KeyRow& row : rows) {
        float x = 64;
        for (const std::string& k : row.keys)
            x = style_keycap(page, x, y - 5, k, key) + 6;
        type_draw(page, style::BODY_BOLD, 160, y, row.what, style::INK);
        float line_y = y;
        for (const std::string& line : type_wrap(style::BODY, row.detail, 440)) {
            type_draw(page, style::BODY, 300, line_y, line, style::MUTED);
            line_y += 18;
        }
        y += 44;
    }
    type_draw(page, style::BODY, 64, y + 4,
              "The music has already started; the music page has more.", style::CYAN);
    style_page_foot(page, "Press any key to start reading.", "F1 HELP");
    return page;
}

std::vector<uint32_t> art_flare(int index, int* size) {
    const Rgb colours[FLARE_COUNT] = {look_current().accent.flare, rgb_hex(0x50b8ff),
                                      rgb_hex(0xff60c0)};
    // An index out of range takes the nearest flare, so 5 gives the last one.
    index = std::clamp(index, 0, FLARE_COUNT - 1);
    const int s = FLARE_SIZES[index];
    *size = s;
    const Rgb colour = colours[index];
    const float c = s / 2.0f;
    // Four, six and eight rays for the three flares.
    const int rays = 4 + 2 * index;
    std::vector<uint32_t> out(static_cast<size_t>(s) * s);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Measured from the flare's centre to the pixel's centre, in units of half the size:
            // for 144 pixels, column 0 gives (0.5 - 72) / 72, about -0.99.
            const float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Brings the light down to zero at the circle's rim, so the square's border never
            // shows. Halfway out, 0.75 squared leaves about 0.56.
            const float window = r < 1 ? (1 - r * r) * (1 - r * r) : 0.0f;
            const float angle = std::atan2(dy, dx);
            // The cosine without its sign peaks as often in a full turn as there are rays: for 4,
            // at 0, 90, 180 and 270 degrees. The 40th power narrows the peaks to thin beams.
            const float ray = std::pow(std::fabs(std::cos(angle * rays / 2)), 40.0f) * 0.5f;
            const float core = std::exp(-r * r * 60);
            const float halo = std::exp(-r * r * 6) * 0.7f + std::exp(-r * r * 1.5f) * 0.2f;
            const float light = (core + halo + ray * std::exp(-r * 3)) * window;
            // White in the core, the flare's colour outside; stored premultiplied, each
            // colour byte already scaled by the alpha.
            const Rgb tint = mix(colour, rgb_hex(0xffffff), clamp01(core * 1.2f));
            // The sum is well above 1 near the centre, where core and halo meet, so it is cut off
            // there.
            const float a = clamp01(light);
            auto byte = [](float v) {
                return static_cast<uint32_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
            };
            const uint32_t alpha = byte(a);
            // A premultiplied colour must not exceed its alpha, so each byte is held to it.
            const uint32_t red = std::min(byte(tint.r * a), alpha);
            const uint32_t green = std::min(byte(tint.g * a), alpha);
            const uint32_t blue = std::min(byte(tint.b * a), alpha);
            out[static_cast<size_t>(y) * s + x] = alpha << 24 | red << 16 | green << 8 | blue;
        }
    return out;
}
