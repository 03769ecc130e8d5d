// Text set with FreeType in the DejaVu faces: measuring, drawing with anti-aliasing, and
// wrapping paragraphs into lines of a given width.
#pragma once

#include "tools/draw/picture.h"

#include <string>
#include <string_view>
#include <vector>

enum class FontFace { Sans, SansBold, Serif, SerifBold, Mono, MonoBold };

struct Font {
    FontFace face;
    int pixels; // nominal size in pixels
};

// Opens the faces under dir (the DejaVu folder); false with a reason in *error when one
// cannot be opened.
bool type_open(const std::string& dir, std::string* error);
void type_close();

// Advance width of the text in pixels, kerning included.
float type_width(const Font& font, std::string_view text);
// The length in bytes of the longest start of the text, in whole characters, that is no
// wider than width; at least the first character, however wide.
size_t type_fit(const Font& font, std::string_view text, float width);
// Distance from the baseline up to the top of capitals, in pixels.
float type_cap_height(const Font& font);

// Adds the text's coverage into the mask with the baseline's left end at (x, baseline).
void type_mask(Mask& mask, const Font& font, float x, float baseline, std::string_view text);
// Mixes the text in colour into the picture; returns the pen position after it.
float type_draw(Picture& pic, const Font& font, float x, float baseline, std::string_view text,
                Rgb colour, float alpha = 1.0f);
// Draws the text with its advance centred on cx.
void type_draw_centred(Picture& pic, const Font& font, float cx, float baseline,
                       std::string_view text, Rgb colour);
// Draws the text with its advance ending at right.
void type_draw_right(Picture& pic, const Font& font, float right, float baseline,
                     std::string_view text, Rgb colour);

// A piece of a word in one weight; a word is the runs between two spaces, so punctuation
// after an emphasised word stays on its line.
struct TextRun {
    std::string text;
    bool strong = false; // set in the bold face
};
using TextWord = std::vector<TextRun>;
using TextLine = std::vector<TextWord>;
// The faces a paragraph is set in: regular text and its emphasis.
struct TextFonts {
    Font regular;
    Font strong;
};

// Width of the line set with single spaces between its words.
float type_line_width(const TextFonts& fonts, const TextLine& line);
// Words broken into lines no wider than width, greedily at spaces and after the hyphens of
// hyphenated words. A word wider than the line is broken too: after its last punctuation
// ("/", "-", ".", "_", "?", "&", "=" and the like) that leaves at most a third of the line
// unused, as a long address breaks, else cut where the line ends, with a hyphen.
std::vector<TextLine> type_wrap_words(const TextFonts& fonts, const std::vector<TextWord>& words,
                                      float width);
// The plain text's words, every one regular.
std::vector<TextWord> type_plain_words(std::string_view text);
// A paragraph broken into lines as type_wrap_words breaks it, each line as plain text.
std::vector<std::string> type_wrap(const Font& font, std::string_view text, float width);

// Draws wrapped lines with both edges straight (the last line ragged); returns the baseline
// below the last line.
float type_draw_justified(Picture& pic, const TextFonts& fonts, float x, float baseline,
                          float width, float leading, const std::vector<TextLine>& lines,
                          Rgb colour);
