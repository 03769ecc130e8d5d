// The pieces every page of a made report is built from, and its accent colours.
#include "tools/tarnholm-make/make_style.h"

#include "render/screen_layout.h"

#include <algorithm>
#include <cmath>

Accent accent_default() {
    return {rgb_hex(0xffb54a), rgb_hex(0xffd27a), rgb_hex(0xf08a2c), rgb_hex(0xffa040)};
}

Accent accent_from(uint32_t hex) {
    const Rgb main = rgb_hex(hex);
    return {main, mix(main, rgb_hex(0xffffff), 0.35f), main * 0.85f, main};
}

// Copies whole rows in one run, which works only while the background is SCREEN_WIDTH wide and
// reaches down to CONTENT_TOP + CONTENT_HEIGHT.
Picture style_band() {
    const Picture& bg = look_background();
    Picture band = pic_make(SCREEN_WIDTH, CONTENT_HEIGHT, {});
    std::copy(bg.px.begin() + static_cast<ptrdiff_t>(CONTENT_TOP) * SCREEN_WIDTH,
              bg.px.begin() + static_cast<ptrdiff_t>(CONTENT_TOP + CONTENT_HEIGHT) * SCREEN_WIDTH,
              band.px.begin());
    return band;
}

void style_glow_text(Picture& pic, const Font& font, float x, float baseline,
                     const std::string& text, Rgb colour, Rgb glow, int blur, float glow_alpha) {
    // The blurred copy goes down first and the sharp text over it; the other way round the glow
    // would tint the letters.
    Mask mask = mask_make(pic.width, pic.height);
    type_mask(mask, font, x, baseline, text);
    mask_blur(mask, blur);
    pic_paint_mask(pic, mask, 0, 0, glow, glow_alpha);
    type_draw(pic, font, x, baseline, text, colour);
}

float style_spaced_text(Picture& pic, const Font& font, float x, float baseline,
                        const std::string& text, float spacing, Rgb colour) {
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along with its
        // first byte. Cutting between them would draw broken characters. The returned position
        // includes the spacing after the last one.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xc0) == 0x80)
            ++n;
        x = type_draw(pic, font, x, baseline, text.substr(i, n), colour) + spacing;
        i += n;
    }
    return x;
}

void style_gradient_rect(Picture& pic, float x0, float y0, float x1, float y1, float radius,
                         Rgb top, Rgb bottom) {
    Mask shape = mask_make(pic.width, pic.height);
    mask_round_rect(shape, x0, y0, x1, y1, radius);
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min<int>(pic.height, y1 + 1); ++y) {
        // Sampled at the pixel's centre: from 124 to 212, row 124 gets 0.5 / 88 and row 211 gets
        // 87.5 / 88. The clamp covers the extra row at the rim, where the mask decides how much
        // shows. y1 must differ from y0.
        const Rgb c = mix(top, bottom, clamp01((y + 0.5f - y0) / (y1 - y0)));
        for (int x = std::max(0, static_cast<int>(x0)); x < std::min<int>(pic.width, x1 + 1); ++x)
            pic_blend(pic, x, y, c, shape.at(x, y));
    }
}

Font style_fitted(FontFace face, int pixels, const std::string& text, float width) {
    Font font{face, pixels};
    // Measures again at each size and stops at 8 even if the text is still too wide, so a caller
    // cannot rely on the fit for very long text.
    while (font.pixels > 8 && type_width(font, text) > width)
        --font.pixels;
    return font;
}

float style_page_head(Picture& page, const std::string& kicker, const std::string& heading) {
    style_spaced_text(page, style::KICKER, 48, 50, kicker, 1.6f, style::CYAN);
    type_draw(page, style::HEADING, 47, 88, heading, style::INK);
    pic_round_rect(page, 48, 99, 96, 102, 1.5f, look_current().accent.main, 1);
    // A fixed baseline, whatever the heading's length, since the heading is drawn on one line and
    // not wrapped.
    return 132;
}

float style_keycap(Picture& page, float x, float cy, const std::string& label, const Font& font) {
    const float h = std::round(font.pixels * 1.6f);
    // Never narrower than high, so a single digit gets a square cap: at 20 pixels the height is
    // 32, a label 8 wide would need only 30 and gets 32, and one 20 wide gets 42.
    const float w = std::max(h, std::round(type_width(font, label) + font.pixels * 1.1f));
    const float y0 = std::round(cy - h / 2);
    style_gradient_rect(page, x, y0, x + w, y0 + h, h * 0.22f, rgb_hex(0x2b3664),
                        rgb_hex(0x18203f));
    pic_round_frame(page, x, y0, x + w, y0 + h, h * 0.22f, rgb_hex(0x5a6aa8), 0.9f);
    // Half the capital height below the centre puts capitals and digits in the middle of the cap.
    const float baseline = std::round(cy + type_cap_height(font) / 2);
    type_draw_centred(page, font, x + w / 2, baseline, label, style::INK);
    return x + w;
}

void style_page_foot(Picture& page, const std::string& left, const std::string& right) {
    for (int x = 48; x < 752; ++x)
        pic_blend(page, x, 398, style::EDGE, 0.8f);
    type_draw(page, style::SMALL, 48, 418, left, style::MUTED);
    type_draw_right(page, style::KICKER, 752, 418, right, style::MUTED);
}

float style_framed(Picture& page, const Picture& picture, int x, int y, const std::string& caption,
                   float caption_width) {
    // Shadow, frame and picture are painted in this order, each covering the middle of the one
    // before. x and y are the picture's own corner; the frame reaches 4 pixels further out.
    Mask shadow = mask_make(page.width, page.height);
    mask_round_rect(shadow, x + 3.0f, y + 4.0f, x + picture.width + 5.0f, y + picture.height + 6.0f,
                    3);
    mask_blur(shadow, 4);
    pic_paint_mask(page, shadow, 0, 0, rgb_hex(0x000000), 0.7f);
    pic_round_rect(page, x - 4.0f, y - 4.0f, x + picture.width + 4.0f, y + picture.height + 4.0f, 2,
                   rgb_hex(0xe8e2d4), 1);
    pic_blit(page, picture, x, y);
    // Starts one leading too high because the loop adds it before drawing. For a picture 200 high
    // at y 100 this is 307, the caption's lines stand at 322 and 337, and without a caption 307 is
    // returned.
    float baseline = y + picture.height + 22.0f - STYLE_CAPTION_LEADING;
    for (const std::string& line : type_wrap(style::SMALL, caption, caption_width)) {
        baseline += STYLE_CAPTION_LEADING;
        type_draw(page, style::SMALL, x - 4.0f, baseline, line, style::MUTED);
    }
    return baseline;
}
