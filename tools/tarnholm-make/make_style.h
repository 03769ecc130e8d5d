// The look of a made report, after the sample report's: colours, type sizes, the report's own
// title and accent, and the pieces every 800 x 450 page is built from. The look in force is
// set once per report with look_set; every drawing function reads it.
#pragma once

#include "tools/draw/picture.h"
#include "tools/draw/typeset.h"

#include <string>

namespace style {

inline const Rgb INK = rgb_hex(0xe4e9f6);   // body text
inline const Rgb MUTED = rgb_hex(0x8c97ba); // secondary text
inline const Rgb CYAN = rgb_hex(0x63d3ff);  // second accent
inline const Rgb EDGE = rgb_hex(0x2a3566);  // panel border
inline const Rgb NIGHT = rgb_hex(0x080b19); // deepest background

inline const Font BODY{FontFace::Sans, 14};
inline const Font BODY_BOLD{FontFace::SansBold, 14};
inline const Font SMALL{FontFace::Sans, 11};
inline const Font KICKER{FontFace::SansBold, 11};
inline const Font HEADING{FontFace::SansBold, 30};
inline const Font QUOTE{FontFace::SerifBold, 16};
inline const TextFonts BODY_TEXT{BODY, BODY_BOLD}; // paragraphs, emphasis in bold

} // namespace style

// The accent colour, the lighter and deeper shades the lit buttons are graded between, and
// the colour of the first flare.
struct Accent {
    Rgb main;
    Rgb light;
    Rgb deep;
    Rgb flare;
};
// The sample report's amber, for a report that names no accent.
Accent accent_default();
// An accent made from one colour, 0xRRGGBB.
Accent accent_from(uint32_t hex);

struct Look {
    std::string title;    // the header's large line; the instructions greet with it
    std::string subtitle; // the spaced line under the title
    std::string dates;    // the header's small line and the closing page
    std::string footer;   // the left of every report page's foot
    Accent accent = accent_default();
    // The author's 800 x 600 background, or empty for the drawn starfield and header.
    Picture background;
};

// Makes look the one every drawing function uses from now on.
void look_set(const Look& look);
const Look& look_current();
// The background in force: the author's with the unlit menu drawn on, or the drawn one.
const Picture& look_background();

// The background's content band (800 x 450), on which every page is drawn.
Picture style_band();
// The largest font of the face up to pixels (down to 8) in which the text fits in width.
Font style_fitted(FontFace face, int pixels, const std::string& text, float width);
// The band with the page's panel and its shadow drawn on, where a page's text stands.
Picture style_panel_page();
// The kicker line and the heading with the accent bar, on a panel page; returns the baseline
// where the body text starts.
float style_page_head(Picture& page, const std::string& kicker, const std::string& heading);
// A key cap with the label centred, left edge at x, vertically centred on cy; returns its
// right edge.
float style_keycap(Picture& page, float x, float cy, const std::string& label, const Font& font);
// The small print at the foot of a page: left text and right text on one line.
void style_page_foot(Picture& page, const std::string& left, const std::string& right);
// Text with a soft coloured glow behind it.
void style_glow_text(Picture& pic, const Font& font, float x, float baseline,
                     const std::string& text, Rgb colour, Rgb glow, int blur, float glow_alpha);
// Draws text with extra space after every character; returns the pen position after it.
float style_spaced_text(Picture& pic, const Font& font, float x, float baseline,
                        const std::string& text, float spacing, Rgb colour);
// Fills a rounded rectangle with a vertical gradient from top to bottom colour.
void style_gradient_rect(Picture& pic, float x0, float y0, float x1, float y1, float radius,
                         Rgb top, Rgb bottom);
// A picture in a thin frame with a shadow, and its caption wrapped to caption_width under it;
// returns the baseline of the caption's last line (the frame's foot without a caption).
float style_framed(Picture& page, const Picture& picture, int x, int y, const std::string& caption,
                   float caption_width);

constexpr float STYLE_TEXT_BOTTOM = 390;    // the last baseline above a page's foot line
constexpr float STYLE_PANEL_LEFT = 48;      // where a page's text begins
constexpr float STYLE_PANEL_RIGHT = 752;    // where it ends
constexpr float STYLE_CAPTION_LEADING = 15; // between the lines of a caption
