/*
 * Turns arrays of 32-bit pixel words into whole Targa or JPEG files held in memory. The Targa
 * encoder lays out its header and pixels by hand, while the public JPEG functions all end in
 * jpeg_compress, which drives libjpeg from set-up through row-by-row writing to clean-up. Its
 * helpers adjust the compressor between jpeg_set_defaults and jpeg_start_compress, and their order
 * matters because some libjpeg calls reset what others set. No state is kept between calls.
 */
#include "tools/imagefile/image_write.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

// Width and height are stored in 16 bits, low byte first, so neither may exceed 65535; 800 is
// written as 0x20, 0x03.
std::vector<uint8_t> tga_encode(int width, int height, int depth, const uint32_t* pixels) {
    const int bytes_per_pixel = depth / 8;
    std::vector<uint8_t> out(18);
    out[2] = 2; // uncompressed true colour
    out[12] = static_cast<uint8_t>(width & 0xff);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height & 0xff);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = static_cast<uint8_t>(depth);
    out[17] = depth == 32 ? 8 : 0; // alpha bits; origin bottom left
    out.reserve(18 + static_cast<size_t>(width) * height * bytes_per_pixel);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // Taking the low byte first gives Targa's blue, green, red order: 0x80112233 becomes
            // 33 22 11 at depth 24, with 80 after them at depth 32.
            for (int b = 0; b < bytes_per_pixel; ++b)
                out.push_back(static_cast<uint8_t>(p >> (8 * b)));
        }
    }
    return out;
}

namespace {

// One row of 0xAARRGGBB (or 0xCCMMYYKK) words as the samples libjpeg takes for components.
void jpeg_pack_row(const uint32_t* src, int width, int components, JSAMPLE* row) {
    for (int x = 0; x < width; ++x) {
        if (components == 1) {
            row[x] = static_cast<JSAMPLE>(src[x] & 0xff);
        } else if (components == 4) {
            for (int c = 0; c < 4; ++c)
                row[4 * x + c] = static_cast<JSAMPLE>(src[x] >> (24 - 8 * c));
        } else {
            row[3 * x + 0] = static_cast<JSAMPLE>((src[x] >> 16) & 0xff);
            row[3 * x + 1] = static_cast<JSAMPLE>((src[x] >> 8) & 0xff);
            row[3 * x + 2] = static_cast<JSAMPLE>(src[x] & 0xff);
        }
    }
}

// The scans of JpegCoding::scan_per_coefficient, in *scans, which must outlive the coding.
void jpeg_scan_per_coefficient(jpeg_compress_struct* cinfo, std::vector<jpeg_scan_info>* scans) {
    // The zeroed fields select coefficient 0 at full precision. Progressive JPEG needs DC and AC
    // coefficients in separate scans, and DC may interleave the components.
    jpeg_scan_info dc{};
    dc.comps_in_scan = cinfo->num_components;
    for (int c = 0; c < cinfo->num_components; ++c)
        dc.component_index[c] = c;
    scans->push_back(dc);
    for (int c = 0; c < cinfo->num_components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k) {
            // A progressive AC scan can hold just one component. Three components make 1 + 3 x 63
            // = 190 scans.
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = ac.Se = k;
            scans->push_back(ac);
        }
    // libjpeg keeps this pointer rather than a copy, so it is taken after the last push_back,
    // which could move the array.
    cinfo->scan_info = scans->data();
    cinfo->num_scans = static_cast<int>(scans->size());
}

// What coding asks for beyond libjpeg's defaults; called after jpeg_set_defaults. *scans
// holds a scan script that the coding needs until the picture is written.
void jpeg_apply_coding(jpeg_compress_struct* cinfo, const JpegCoding& coding,
                       std::vector<jpeg_scan_info>* scans) {
    // TRUE caps the quantiser steps at 255, which baseline JPEG requires even at low quality.
    jpeg_set_quality(cinfo, coding.quality, TRUE);
    if (coding.progressive)
        jpeg_simple_progression(cinfo);
    // Comes after the simple progression so that, with both set, this script is the one left in
    // scan_info.
    if (coding.scan_per_coefficient)
        jpeg_scan_per_coefficient(cinfo, scans);
    if (coding.restart_interval > 0)
        cinfo->restart_interval = static_cast<unsigned int>(coding.restart_interval);
    if (coding.arithmetic)
        cinfo->arith_code = TRUE;
    if (coding.luma_sampling > 0) {
        cinfo->comp_info[0].h_samp_factor = coding.luma_sampling;
        cinfo->comp_info[0].v_samp_factor = coding.luma_sampling;
    }
}

// Stores the four components as ink says; called after jpeg_set_defaults.
void jpeg_set_ink(jpeg_compress_struct* cinfo, JpegInk ink) {
    jpeg_set_colorspace(cinfo, ink.ycck ? JCS_YCCK : JCS_CMYK);
    // Must follow jpeg_set_colorspace, which turns the marker on for both CMYK and YCCK.
    cinfo->write_Adobe_marker = ink.adobe_marker;
}

// jpeg_encode_as, with ink (when not null) saying how four components are stored.
std::vector<uint8_t> jpeg_compress(int width, int height, int components, const JpegCoding& coding,
                                   const JpegInk* ink, const uint32_t* pixels) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler exits the program on a fatal libjpeg error, so callers get no failure
    // result.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long mem_size = 0;
    jpeg_mem_dest(&cinfo, &mem, &mem_size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Ink goes before the coding, since setting the colour space resets the sampling factors that
    // the coding may change.
    if (ink)
        jpeg_set_ink(&cinfo, *ink);
    std::vector<jpeg_scan_info> scans;
    jpeg_apply_coding(&cinfo, coding, &scans);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_pack_row(pixels + static_cast<size_t>(cinfo.next_scanline) * width, width, components,
                      row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes and sets mem and mem_size, so the copy must wait for it.
    // The buffer was allocated by libjpeg's memory destination and is ours to free.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(mem, mem + mem_size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

} // namespace

std::vector<uint8_t> jpeg_encode(int width, int height, int components, int quality,
                                 const uint32_t* pixels) {
    JpegCoding coding;
    coding.quality = quality;
    return jpeg_encode_as(width, height, components, coding, pixels);
}

std::vector<uint8_t> jpeg_encode_as(int width, int height, int components, const JpegCoding& coding,
                                    const uint32_t* pixels) {
    return jpeg_compress(width, height, components, coding, nullptr, pixels);
}

std::vector<uint8_t> jpeg_encode_ink(int width, int height, int quality, JpegInk ink,
                                     const uint32_t* pixels) {
    // Inverts a copy, leaving the caller's pixels alone. Flipping the bits makes each byte 255
    // minus itself, so full cyan 0xFF000000 becomes 0x00FFFFFF.
    std::vector<uint32_t> samples(pixels, pixels + static_cast<size_t>(width) * height);
    if (ink.adobe_marker) {
        for (uint32_t& word : samples)
            word = ~word;
    }
    JpegCoding coding;
    coding.quality = quality;
    return jpeg_compress(width, height, 4, coding, &ink, samples.data());
}
