// Encoders for the image files the viewer reads: uncompressed Targa, and JPEG in baseline or
// in the other codings a decoder meets.
#pragma once

#include <cstdint>
#include <vector>

// An uncompressed true-colour Targa (type 2), bottom row first. pixels holds width x height
// words 0xAARRGGBB, top row first; depth is 24 or 32 (24 drops the alpha byte).
std::vector<uint8_t> tga_encode(int width, int height, int depth, const uint32_t* pixels);

// How a JPEG is coded. Left as they are, the fields give libjpeg's baseline at quality 75.
struct JpegCoding {
    int quality = 75;         // 1-100
    bool progressive = false; // libjpeg's simple progression instead of one sequential scan
    // Progressive with a scan of its own for every AC coefficient of every component, after
    // one scan of the DC coefficients: 1 + 63 x components scans, far more than encoders make.
    bool scan_per_coefficient = false;
    int restart_interval = 0; // MCUs between restart markers; 0 writes none
    bool arithmetic = false;  // arithmetic coding instead of Huffman tables
    int luma_sampling = 0;    // the first component's sampling factor both ways; 0: the default
};

// A baseline JPEG of width x height pixels at the given quality (1-100). With components 3,
// pixels are words 0x00RRGGBB; with components 1, the grey level is taken from blue; with
// components 4, the words are 0xCCMMYYKK and the file is CMYK.
std::vector<uint8_t> jpeg_encode(int width, int height, int components, int quality,
                                 const uint32_t* pixels);
// The same pixels coded as coding says: progressive, with restart markers, arithmetic-coded
// or with another sampling, the encodings a decoder must also meet.
std::vector<uint8_t> jpeg_encode_as(int width, int height, int components, const JpegCoding& coding,
                                    const uint32_t* pixels);

// How jpeg_encode_ink stores its four components.
struct JpegInk {
    // libjpeg's YCCK transform instead of plain CMYK; ImageMagick writes its "CMYK" this way.
    bool ycck = false;
    // An Adobe marker, with every sample stored as 255 - ink, as Adobe's programs store them.
    bool adobe_marker = true;
};

// A baseline JPEG of width x height pixels of ink at the given quality (1-100): pixels are
// words 0xCCMMYYKK, each byte an amount of ink from 0 (none) to 255 (full).
std::vector<uint8_t> jpeg_encode_ink(int width, int height, int quality, JpegInk ink,
                                     const uint32_t* pixels);
