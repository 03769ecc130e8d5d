/*
 * Finds the orientation by walking the container's own structure to the embedded TIFF block, then
 * the entries of that block's first directory. exif_orientation picks the walker by signature, and
 * both walkers hand the block to tiff_orientation, which reads it through TiffReader in the
 * block's own byte order. Each loop checks that a record fits in the bytes left before using it,
 * and whatever does not fit ends the search as upright.
 */
#include "tools/tarnholm-make/make_exif.h"

#include <cstring>

namespace {

constexpr int UPRIGHT = 1;
constexpr uint16_t ORIENTATION_TAG = 0x0112;
constexpr uint16_t TYPE_SHORT = 3;

struct TiffReader {
    const uint8_t* bytes;
    size_t length;
    bool big_endian;

    // Testing at first keeps the subtraction from wrapping: with length 20, at 18 and count 12,
    // only 2 bytes are left and the answer is false. u16 and u32 check nothing, so a caller must
    // ask here or test the length beforehand.
    bool has(size_t at, size_t count) const { return at <= length && count <= length - at; }
    uint16_t u16(size_t at) const {
        return big_endian ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1])
                          : static_cast<uint16_t>(bytes[at + 1] << 8 | bytes[at]);
    }
    uint32_t u32(size_t at) const {
        return big_endian ? static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2)
                          : static_cast<uint32_t>(u16(at + 2)) << 16 | u16(at);
    }
};

// The orientation in a TIFF structure (an EXIF block after its "Exif\0\0" head).
int tiff_orientation(const uint8_t* bytes, size_t length) {
    if (length < 8)
        return UPRIGHT;
    TiffReader tiff{bytes, length, bytes[0] == 'M'};
    if (std::memcmp(bytes, "II", 2) != 0 && std::memcmp(bytes, "MM", 2) != 0)
        return UPRIGHT;
    if (tiff.u16(2) != 42)
        return UPRIGHT;
    const size_t ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2))
        return UPRIGHT;
    const size_t count = tiff.u16(ifd);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (!tiff.has(entry, 12))
            return UPRIGHT;
        if (tiff.u16(entry) != ORIENTATION_TAG)
            continue;
        // An entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value field; a
        // short fills the field's first two bytes in either byte order, hence entry + 8.
        const int value = tiff.u16(entry + 2) == TYPE_SHORT ? tiff.u16(entry + 8) : UPRIGHT;
        return value >= 1 && value <= 8 ? value : UPRIGHT;
    }
    return UPRIGHT;
}

uint32_t big_u32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

// The JPEG's segments up to the first scan; the first APP1 that holds EXIF decides.
int jpeg_orientation(const uint8_t* bytes, size_t length) {
    size_t at = 2;
    while (at + 4 <= length && bytes[at] == 0xff) {
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xff) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda)
            break;
        // The size counts its own two bytes but not the marker's: a segment at 2 with size 16 is
        // followed by one at 20.
        const size_t size = static_cast<size_t>(bytes[at + 2] << 8 | bytes[at + 3]);
        if (size < 2 || size > length - at - 2)
            break;
        const uint8_t* data = bytes + at + 4;
        if (marker == 0xe1 && size >= 8 && std::memcmp(data, "Exif\0\0", 6) == 0)
            return tiff_orientation(data + 6, size - 8);
        at += 2 + size;
    }
    return UPRIGHT;
}

// The PNG's chunks; the eXIf chunk holds the TIFF structure itself.
int png_orientation(const uint8_t* bytes, size_t length) {
    size_t at = 8;
    while (at + 12 <= length) {
        const size_t size = big_u32(bytes + at);
        // The 12 bytes are a chunk's size, type and checksum; the loop condition keeps the
        // subtraction from wrapping.
        if (size > length - at - 12)
            break;
        if (std::memcmp(bytes + at + 4, "eXIf", 4) == 0)
            return tiff_orientation(bytes + at + 8, size);
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            break;
        at += 12 + size;
    }
    return UPRIGHT;
}

} // namespace

int exif_orientation(const uint8_t* bytes, size_t length) {
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (length >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8)
        return jpeg_orientation(bytes, length);
    if (length >= 8 && std::memcmp(bytes, png_signature, 8) == 0)
        return png_orientation(bytes, length);
    return UPRIGHT;
}
