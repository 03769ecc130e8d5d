/*
 * Turns UTF-8 text into glyph bitmaps, measures it, draws it and breaks paragraphs into lines.
 * Measuring and drawing share one walk over the characters, which decodes each one, fetches its
 * rendered glyph from a cache and moves the pen by kerning and advance, so measured widths match
 * what is drawn. Wrapping builds on those widths, and justified drawing spreads the space left
 * over in each line between its words. The library handle, the faces, their current sizes and the
 * glyph cache are file-wide state: type_open must succeed before any text is measured or drawn,
 * and type_close releases them all.
 */
#include "tools/draw/typeset.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace {

// One rendered character, copied out of FreeType because the face's glyph slot is overwritten by
// the next load.
struct GlyphImage {
    int left = 0;      // from the pen to the bitmap's first column
    int top = 0;       // from the baseline up to the bitmap's first row
    float advance = 0; // in pixels
    int width = 0, height = 0;
    // Rows from the top down, width bytes each with no padding; 0 is empty and 255 fully covered.
    std::vector<uint8_t> coverage;
    unsigned index = 0; // the face's glyph index, for kerning
};

// Indexed by the value of FontFace, so the order must match that enum.
const char* const face_files[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                  "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf",
                                  "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};
constexpr size_t FACE_COUNT = sizeof face_files / sizeof face_files[0];

FT_Library type_library = nullptr;            // open between type_open and type_close
std::array<FT_Face, FACE_COUNT> type_faces{}; // one per FontFace
// References into the map stay valid while other glyphs are added, which lets glyph() hand them
// out; only type_close ends their life.
std::map<std::tuple<int, int, char32_t>, GlyphImage> type_glyphs; // face, size, character

// Returns the face set to the font's size. Fonts of different sizes share one FT_Face, so
// *size_set remembers the last size and spares FreeType a repeated call.
FT_Face face_at(const Font& font, int* size_set) {
    FT_Face face = type_faces[static_cast<size_t>(font.face)];
    if (*size_set != font.pixels) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixels));
        *size_set = font.pixels;
    }
    return face;
}

std::array<int, FACE_COUNT> type_sizes{}; // the pixel size each face is set to now

// Renders a character on first use and serves it from the cache afterwards. A glyph that fails to
// load is cached too, with no bitmap and zero advance, so it draws nothing and is not tried again.
const GlyphImage& glyph(const Font& font, char32_t ch) {
    const auto key = std::make_tuple(static_cast<int>(font.face), font.pixels, ch);
    auto found = type_glyphs.find(key);
    if (found != type_glyphs.end())
        return found->second;
    FT_Face face = face_at(font, &type_sizes[static_cast<size_t>(font.face)]);
    GlyphImage image;
    // A character the face lacks gives index 0, which FreeType renders as the face's missing-glyph
    // shape.
    image.index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, image.index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        image.left = slot->bitmap_left;
        image.top = slot->bitmap_top;
        // FreeType gives advances in 1/64 pixel: 608 becomes 9.5 pixels.
        image.advance = slot->advance.x / 64.0f;
        image.width = static_cast<int>(slot->bitmap.width);
        image.height = static_cast<int>(slot->bitmap.rows);
        image.coverage.resize(static_cast<size_t>(image.width) * image.height);
        // Source rows are pitch bytes apart, which may be more than the width, so the copy goes
        // pixel by pixel into packed rows.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.coverage[static_cast<size_t>(y) * image.width + x] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    return type_glyphs.emplace(key, std::move(image)).first->second;
}

float kerning(const Font& font, unsigned left, unsigned right) {
    // The size has to be set here as well: a glyph found in the cache leaves the face untouched,
    // possibly at another font's size, and kerning is scaled to the current size.
    FT_Face face = face_at(font, &type_sizes[static_cast<size_t>(font.face)]);
    // Index 0 means no previous character, as at the start of a text, or a character missing from
    // the face.
    if (!FT_HAS_KERNING(face) || left == 0 || right == 0)
        return 0;
    FT_Vector delta;
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return delta.x / 64.0f;
}

// The next character of UTF-8 text at *at, moving *at past it; a broken sequence gives
// U+FFFD and moves one byte.
char32_t next_char(std::string_view text, size_t* at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    if (lead < 0x80) {
        ++*at;
        return lead;
    }
    // The lead byte's high bits give the number of bytes that follow: 110 one, 1110 two, 11110
    // three. Zero marks a stray continuation byte or an invalid lead.
    const int extra = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
    // The last byte of the sequence must lie inside the text before any of it is read.
    if (extra == 0 || *at + extra >= text.size()) {
        ++*at;
        return 0xfffd;
    }
    // Keeps the lead's payload bits, then each following byte adds six. For C3 A9: C3 & 1F is 3,
    // and 3 << 6 | 29 gives E9, which is é.
    char32_t ch = lead & (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(*at + i) & 0xc0) != 0x80) {
            ++*at;
            return 0xfffd;
        }
        ch = ch << 6 | (byte(*at + i) & 0x3f);
    }
    *at += 1 + extra;
    return ch;
}

// Calls visit(glyph, pen x) for each character, pen positions with kerning applied;
// returns the final pen position.
template <typename Visit>
float walk(const Font& font, float x, std::string_view text, Visit visit) {
    unsigned previous = 0;
    size_t at = 0;
    while (at < text.size()) {
        const GlyphImage& g = glyph(font, next_char(text, &at));
        // Kerning moves the pen before the visit, so the glyph is drawn at its adjusted place.
        x += kerning(font, previous, g.index);
        visit(g, x);
        x += g.advance;
        previous = g.index;
    }
    return x;
}

} // namespace

// On failure the faces opened so far stay open until type_close, which skips the null ones.
bool type_open(const std::string& dir, std::string* error) {
    if (FT_Init_FreeType(&type_library) != 0) {
        *error = "FreeType did not start";
        return false;
    }
    for (size_t i = 0; i < FACE_COUNT; ++i) {
        const std::string path = dir + "/" + face_files[i];
        if (FT_New_Face(type_library, path.c_str(), 0, &type_faces[i]) != 0) {
            *error = "cannot open the font " + path;
            return false;
        }
    }
    return true;
}

// Faces go before the library that owns them. Everything returns to its initial state, sizes
// included, because a newly opened face has no size set and a stale entry would make face_at skip
// setting it.
void type_close() {
    type_glyphs.clear();
    for (FT_Face& face : type_faces) {
        if (face)
            FT_Done_Face(face);
        face = nullptr;
    }
    type_sizes.fill(0);
    if (type_library)
        FT_Done_FreeType(type_library);
    type_library = nullptr;
}

float type_width(const Font& font, std::string_view text) {
    return walk(font, 0, text, [](const GlyphImage&, float) {});
}

// Measured from the rendered H, so it is a whole number of pixels and follows the hinting.
float type_cap_height(const Font& font) {
    const GlyphImage& g = glyph(font, U'H');
    return static_cast<float>(g.top);
}

void type_mask(Mask& mask, const Font& font, float x, float baseline, std::string_view text) {
    walk(font, x, text, [&](const GlyphImage& g, float pen) {
        // Glyphs land on whole pixels while the pen keeps its fraction, so rounding errors do not
        // add up along the text.
        const int ox = static_cast<int>(std::lround(pen)) + g.left;
        // Rows count downwards but top counts upwards: baseline 100 with top 12 starts at row 88.
        const int oy = static_cast<int>(std::lround(baseline)) - g.top;
        for (int y = 0; y < g.height; ++y)
            for (int gx = 0; gx < g.width; ++gx) {
                const int mx = ox + gx, my = oy + y;
                // Mask::at does not check bounds, so clipping happens here.
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height)
                    continue;
                const float a = g.coverage[static_cast<size_t>(y) * g.width + gx] / 255.0f;
                // The larger coverage wins where glyphs overlap, so the mask never exceeds 1
                // through overlap: 0.6 and 0.5 give 0.6.
                mask.at(mx, my) = std::max(mask.at(mx, my), a);
            }
    });
}

float type_draw(Picture& pic, const Font& font, float x, float baseline, std::string_view text,
                Rgb colour, float alpha) {
    return walk(font, x, text, [&](const GlyphImage& g, float pen) {
        const int ox = static_cast<int>(std::lround(pen)) + g.left;
        const int oy = static_cast<int>(std::lround(baseline)) - g.top;
        for (int y = 0; y < g.height; ++y)
            for (int gx = 0; gx < g.width; ++gx) {
                const float a = g.coverage[static_cast<size_t>(y) * g.width + gx] / 255.0f;
                // Pixels outside the picture are left to pic_blend, which ignores them.
                if (a > 0)
                    pic_blend(pic, ox + gx, oy + y, colour, a * alpha);
            }
    });
}

void type_draw_centred(Picture& pic, const Font& font, float cx, float baseline,
                       std::string_view text, Rgb colour) {
    // The start is rounded to a whole pixel: a width of 45 centred on 100 starts at 77.5, drawn
    // from 78.
    type_draw(pic, font, std::round(cx - type_width(font, text) / 2), baseline, text, colour);
}

void type_draw_right(Picture& pic, const Font& font, float right, float baseline,
                     std::string_view text, Rgb colour) {
    type_draw(pic, font, std::round(right - type_width(font, text)), baseline, text, colour);
}

namespace {

const Font& run_font(const TextFonts& fonts, const TextRun& run) {
    return run.strong ? fonts.strong : fonts.regular;
}

// Runs are measured separately, as they are drawn, so there is no kerning between two runs of a
// word.
float word_width(const TextFonts& fonts, const TextWord& word) {
    float width = 0;
    for (const TextRun& run : word)
        width += type_width(run_font(fonts, run), run.text);
    return width;
}

std::string word_text(const TextWord& word) {
    std::string text;
    for (const TextRun& run : word)
        text += run.text;
    return text;
}

// The word cut after its first length bytes: the head and the rest.
std::pair<TextWord, TextWord> split_word(const TextWord& word, size_t length) {
    TextWord head, tail;
    for (const TextRun& run : word) {
        // length counts down the bytes still owed to the head. Cutting "well-known" in bold plus a
        // regular "," at 5 gives the head "well-" and a tail of "known" in bold and ",".
        const size_t take = std::min(length, run.text.size());
        if (take > 0)
            head.push_back({run.text.substr(0, take), run.strong});
        if (take < run.text.size())
            tail.push_back({run.text.substr(take), run.strong});
        length -= take;
    }
    return {head, tail};
}

// The line's words and spaces as runs, neighbours of one weight merged, so that a line of one
// weight is measured as one text, kerning across its spaces included.
std::vector<TextRun> line_runs(const TextLine& line) {
    std::vector<TextRun> runs;
    auto add = [&](const TextRun& run) {
        if (!runs.empty() && runs.back().strong == run.strong)
            runs.back().text += run.text;
        else
            runs.push_back(run);
    };
    for (size_t i = 0; i < line.size(); ++i) {
        // A space is bold only between two bold runs; beside regular text it is regular. Reading
        // back() and front() requires that no word in the line is empty.
        if (i > 0)
            add({" ", runs.back().strong && line[i].front().strong});
        for (const TextRun& run : line[i])
            add(run);
    }
    return runs;
}

} // namespace

float type_line_width(const TextFonts& fonts, const TextLine& line) {
    float width = 0;
    for (const TextRun& run : line_runs(line))
        width += type_width(run_font(fonts, run), run.text);
    return width;
}

std::vector<TextLine> type_wrap_words(const TextFonts& fonts, const std::vector<TextWord>& words,
                                      float width) {
    std::vector<TextLine> lines;
    TextLine line;
    // Measures the whole line again with the piece added, since kerning across the new space can
    // change the sum.
    auto fits = [&](const TextWord& piece) {
        TextLine longer = line;
        longer.push_back(piece);
        return type_line_width(fonts, longer) <= width;
    };
    for (TextWord word : words) {
        // Empty words are dropped here because line_runs relies on each word having a run.
        if (word.empty())
            continue;
        // The first word of a line is taken whatever its width, so an overlong word cannot stall
        // the loop.
        if (line.empty() || fits(word)) {
            line.push_back(word);
            continue;
        }
        // A hyphenated word may break after one of its hyphens.
        const std::string text = word_text(word);
        // Tries hyphens from the right, to keep as much as possible on this line. The search skips
        // a final hyphen, which would leave an empty tail, and stops before a leading one.
        for (size_t hyphen = text.rfind('-', text.size() - 2);
             hyphen != std::string::npos && hyphen > 0; hyphen = text.rfind('-', hyphen - 1)) {
            auto [head, tail] = split_word(word, hyphen + 1);
            if (fits(head)) {
                line.push_back(head);
                // The rest of the word opens the next line; if no head fits, the whole word does.
                word = tail;
                break;
            }
        }
        lines.push_back(line);
        line = {word};
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Splits at spaces only; repeated, leading and trailing spaces produce no words, while tabs and
// newlines stay inside them.
std::vector<TextWord> type_plain_words(std::string_view text) {
    std::vector<TextWord> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > at)
            words.push_back({TextRun{std::string(text.substr(at, end - at)), false}});
        at = end;
    }
    return words;
}

// The one font serves as both weights, so each line merges into a single run.
std::vector<std::string> type_wrap(const Font& font, std::string_view text, float width) {
    std::vector<std::string> lines;
    for (const TextLine& line : type_wrap_words({font, font}, type_plain_words(text), width)) {
        std::string joined;
        for (const TextRun& run : line_runs(line))
            joined += run.text;
        lines.push_back(joined);
    }
    return lines;
}

float type_draw_justified(Picture& pic, const TextFonts& fonts, float x, float baseline,
                          float width, float leading, const std::vector<TextLine>& lines,
                          Rgb colour) {
    const float space = type_width(fonts.regular, " ");
    for (size_t i = 0; i < lines.size(); ++i, baseline += leading) {
        const TextLine& line = lines[i];
        float natural = 0;
        for (const TextWord& w : line)
            natural += word_width(fonts, w);
        // The last line and lines of one word keep the regular space. Otherwise the spare width is
        // shared: 400 wide with 340 of words leaves 60, or 15 for each of four gaps. With a
        // 5-pixel space, 15 is just allowed, but 20 would fall back to 5.
        float gap = space;
        if (i + 1 < lines.size() && line.size() > 1) {
            gap = (width - natural) / static_cast<float>(line.size() - 1);
            if (gap > space * 3.0f) // a very loose line reads better ragged
                gap = space;
        }
        float pen = x;
        for (const TextWord& w : line) {
            // Each word starts on a whole pixel, while pen keeps the exact sum so that the right
            // edge does not drift.
            float at = std::round(pen);
            for (const TextRun& run : w)
                at = type_draw(pic, run_font(fonts, run), at, baseline, run.text, colour);
            pen += word_width(fonts, w) + gap;
        }
    }
    return baseline;
}
