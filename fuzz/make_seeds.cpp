// Writes the seed corpora under fuzz/corpus/<target>/: small well-formed inputs of every kind
// each entry point reads, made with the same writers the sample report is made with.
//   fuzz_make_seeds <fuzz/corpus folder>
#include "tools/imagefile/image_write.h"
#include "tools/pak_writer/pak_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Set once by main before any seed function runs; write_seed builds every path from it, so an
// unset value would put the folders in the current directory.
std::filesystem::path corpus;

// Makes the target's folder when needed and replaces a seed of the same name, while files of other
// names stay. A stream that failed to open ignores the write and stays failed, so the one test
// after the write covers both, and the program ends with status 1.
void write_seed(const std::string& target, const std::string& name,
                const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

// The characters alone, with no closing zero: "first" gives 5 bytes.
std::vector<uint8_t> text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The top byte is 0x80 throughout, the next grows with x, the next with y, and the lowest is x ^
// y. At width 4 the x byte runs 0, 63, 127, 191, so it never reaches 255. A width of 0 gives an
// empty vector: the inner loop does not run, and so nothing is divided by zero.
std::vector<uint32_t> gradient(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                0x80000000u | static_cast<uint32_t>(x * 255 / width) << 16 |
                static_cast<uint32_t>(y * 255 / height) << 8 |
                static_cast<uint32_t>((x ^ y) & 0xff);
    return pixels;
}

std::vector<uint8_t> tga(int width, int height, int depth) {
    return tga_encode(width, height, depth, gradient(width, height).data());
}

std::vector<uint8_t> jpeg(int width, int height, int components) {
    return jpeg_encode(width, height, components, 75, gradient(width, height).data());
}

// A colour JPEG in one of the encodings the plain writer does not make: progressive, with
// restart markers, arithmetic-coded, or with 4:2:0 chroma.
enum class JpegKind { Progressive, Restarts, Arithmetic, Subsampled };

// Each kind changes one setting and leaves the other three at false or 0, so a seed exercises one
// encoding at a time.
std::vector<uint8_t> jpeg_special(int width, int height, JpegKind kind) {
    JpegCoding coding;
    coding.quality = 60;
    coding.progressive = kind == JpegKind::Progressive;
    coding.restart_interval = kind == JpegKind::Restarts ? 1 : 0;
    coding.arithmetic = kind == JpegKind::Arithmetic;
    coding.luma_sampling = kind == JpegKind::Subsampled ? 2 : 0;
    return jpeg_encode_as(width, height, 3, coding, gradient(width, height).data());
}

// The text has 17 characters, so the last remainder keeps the index inside it whatever the period:
// period 3 repeats "the", period 40 runs through the text twice and then takes 6 characters more.
// Every 997 bytes all characters move up by one, so long inputs do not stay the same throughout:
// byte 997 at period 3 is 'h' + 1, an 'i'.
std::vector<uint8_t> repeating(size_t length, size_t period) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>("the party report "[i % period % 17] + i / 997);
    return bytes;
}

// The same seed gives the same bytes on each run. The arithmetic wraps at 32 bits, and the top
// byte is taken because the low bits of such a generator repeat after short cycles.
std::vector<uint8_t> noise(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

void pak_seeds() {
    const PakDate date{2001, 7, 12};
    write_seed("pak", "empty.vsk", pak_build_archive({}, date));
    // The names in these archives need not match the contents: credits.tga and page01.tga below
    // hold repeated text, while the entries of pictures.vsk hold real images.
    write_seed("pak", "three-methods.vsk",
               pak_build_archive({{"credits.tga", "", repeating(700, 40), PackMethod::Stored},
                                  {"kav_dot.xm", "song", repeating(900, 9), PackMethod::Lzw},
                                  {"page01.tga", "", repeating(1200, 5), PackMethod::Zlib}},
                                 date));
    write_seed("pak", "pictures.vsk",
               pak_build_archive({{"flare1.tga", "", tga(6, 5, 32), PackMethod::Best},
                                  {"1.jpg", "", jpeg(9, 7, 3), PackMethod::Stored},
                                  {"music.tga", "", tga(4, 4, 24), PackMethod::Lzw}},
                                 date));
    // Two entries of one name, and one whose flags name no method.
    std::vector<uint8_t> odd =
        pak_build_archive({{"a", "x", text("first"), PackMethod::Stored},
                           {"a", "", text("second"), PackMethod::Zlib},
                           {"sekrit.dat", "", noise(64, 1), PackMethod::Stored}},
                          date);
    // Counted back from the end, so this entry must stay last and stored: 11 bytes for the name
    // with its zero, 1 for the empty string after it, and 64 of data. A change to any of these
    // must be made here too.
    const size_t last_entry = odd.size() - (PAK_ENTRY_HEADER_SIZE + sizeof "sekrit.dat" + 1 + 64);
    odd[last_entry + 12] = 8; // its flags: bit 8 alone is no method
    write_seed("pak", "odd-entries.vsk", odd);
}

void lzw_seeds() {
    // The format's example streams: "A", three "a" bytes, and nothing.
    write_seed("lzw", "one-byte.zelt", {'Z', 'E', 'L', 'T', 1, 0, 0, 0, 0x00, 0xC1, 0x20, 0x20});
    // Covers a code that is not in the dictionary yet: it stands for the previous string plus that
    // string's first byte, so "a" is followed by "aa", 3 bytes in all, the size given after the
    // magic.
    write_seed("lzw", "next-code.zelt",
               {'Z', 'E', 'L', 'T', 3, 0, 0, 0, 0x00, 0xC3, 0x10, 0x30, 0x10});
    write_seed("lzw", "empty.zelt", {'Z', 'E', 'L', 'T', 0, 0, 0, 0, 0x00, 0xC0, 0x40});
    // The noise hardly repeats, so it compresses badly and needs many more codes for its length
    // than the repeating texts. The order sets the file names, packed-1 to packed-4.
    const std::vector<uint8_t> inputs[] = {repeating(300, 17), repeating(4000, 3),
                                           repeating(14000, 131), noise(6000, 2)};
    int n = 0;
    for (const std::vector<uint8_t>& input : inputs)
        write_seed("lzw", "packed-" + std::to_string(++n) + ".zelt",
                   lzw_pack(input.data(), input.size()));
}

void targa_seeds() {
    write_seed("targa", "2x2-24.tga", tga(2, 2, 24));
    write_seed("targa", "5x3-32.tga", tga(5, 3, 32));
    // No pixels at all, only what the writer puts around them.
    write_seed("targa", "0x4-32.tga", tga(0, 4, 32));
    write_seed("targa", "33x17-24.tga", tga(33, 17, 24));
    write_seed("targa", "16x16-32.tga", tga(16, 16, 32));
}

void jpeg_seeds() {
    write_seed("jpeg", "8x8-colour.jpg", jpeg(8, 8, 3));
    // One pixel more than a multiple of 8 each way, so the blocks at the right and bottom edges
    // are only partly filled.
    write_seed("jpeg", "17x9-colour.jpg", jpeg(17, 9, 3));
    write_seed("jpeg", "16x16-grey.jpg", jpeg(16, 16, 1));
    write_seed("jpeg", "8x8-cmyk.jpg", jpeg(8, 8, 4));
    const std::vector<uint32_t> ink = gradient(16, 16);
    // Both ink files are made from the same pixels and differ only in the two flags.
    write_seed("jpeg", "16x16-ycck.jpg", jpeg_encode_ink(16, 16, 75, {true, true}, ink.data()));
    write_seed("jpeg", "16x16-cmyk-unmarked.jpg",
               jpeg_encode_ink(16, 16, 75, {false, false}, ink.data()));
    write_seed("jpeg", "24x16-progressive.jpg", jpeg_special(24, 16, JpegKind::Progressive));
    write_seed("jpeg", "24x16-restarts.jpg", jpeg_special(24, 16, JpegKind::Restarts));
    write_seed("jpeg", "24x16-arithmetic.jpg", jpeg_special(24, 16, JpegKind::Arithmetic));
    write_seed("jpeg", "33x21-subsampled.jpg", jpeg_special(33, 21, JpegKind::Subsampled));
}

// Key bytes as the navigation entry point reads them (byte & 15): 0 Tab, 1 Enter, 2 Escape,
// 3 Left, 4 Up, 5 Right, 6 Down, 7 the digit 1, 8 the digit 2, 9 F1, 14 a key of no meaning;
// the top bit skips the frame before the key.
void navigation_seeds() {
    std::vector<uint8_t> walk = {14};
    // A count and a value: twelve Right keys, not a 12 and a 5. The later insert adds forty in the
    // same way.
    walk.insert(walk.end(), 12, 5);
    walk.insert(walk.end(), {3, 6});
    walk.insert(walk.end(), 40, 5);
    walk.insert(walk.end(), {3, 3, 3, 6, 3, 5, 6, 8, 0, 7, 6, 9, 9, 4, 4, 4, 4, 2});
    write_seed("navigation", "every-section", walk);
    write_seed("navigation", "help-and-back", {9, 9, 6, 9, 4, 9, 6, 6, 6, 9, 0, 8, 7, 1});
    // 0x85 is 5 with the top bit set, a Right key with no frame before it; 0x83, 0x84 and 0x86 are
    // Left, Up and Down likewise.
    write_seed("navigation", "pictures-without-frames",
               {14, 6, 0x85, 0x85, 0x85, 0x83, 0x83, 5, 0x85, 3, 0x86, 0x84, 5});
    write_seed("navigation", "music-keys", {14, 6, 6, 6, 8, 8, 0, 7, 0, 6, 8, 2});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    // Must come before the seed functions; among themselves they can run in any order, as each
    // writes to a folder of its own.
    corpus = argv[1];
    pak_seeds();
    lzw_seeds();
    targa_seeds();
    jpeg_seeds();
    navigation_seeds();
    return 0;
}
