// The look shared by the sample report's pages: colours, type sizes and the pieces every
// 800 x 450 page is built from.
#pragma once

#include "tools/mkreport/picture.h"
#include "tools/mkreport/typeset.h"

#include <string>

namespace style {

inline const Rgb INK = rgb_hex(0xe4e9f6);   // body text
inline const Rgb MUTED = rgb_hex(0x8c97ba); // secondary text
inline const Rgb AMBER = rgb_hex(0xffb54a); // accent
inline const Rgb CYAN = rgb_hex(0x63d3ff);  // second accent
inline const Rgb PANEL = rgb_hex(0x0f1531); // page panel
inline const Rgb EDGE = rgb_hex(0x2a3566);  // panel border
inline const Rgb NIGHT = rgb_hex(0x080b19); // deepest background

inline const Font BODY{FontFace::Sans, 14};
inline const Font BODY_BOLD{FontFace::SansBold, 14};
inline const Font SMALL{FontFace::Sans, 11};
inline const Font KICKER{FontFace::SansBold, 11};
inline const Font HEADING{FontFace::SansBold, 30};
inline const Font QUOTE{FontFace::SerifBold, 16};

} // namespace style

// The background's content band (800 x 450), on which every page is drawn.
Picture style_band();
// The page's panel, its kicker line and heading with the accent bar; returns the baseline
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
// A picture in a thin frame with a shadow, and a caption under it.
void style_framed(Picture& page, const Picture& picture, int x, int y, const std::string& caption);
