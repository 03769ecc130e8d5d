#include "resources/jpeg.h"

#include "resources/pixel_rows.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

static constexpr uint32_t MEMORY_SOURCE_CHUNK = 4096;

// The data source: the library's record first, so a pointer to it is a pointer to this.
struct MemorySource {
    jpeg_source_mgr pub;
    MemoryStream* stream; // the bytes being read; not owned
    JOCTET* buffer;       // MEMORY_SOURCE_CHUNK bytes from the permanent pool
    bool start_of_file;   // no refill has delivered data yet
};

uint32_t memory_read(uint8_t* destination, uint32_t count, MemoryStream* stream) {
    if (stream->position >= stream->size)
        return 0;
    const uint32_t remaining = stream->size - stream->position;
    const uint32_t copied = count < remaining ? count : remaining;
    std::memcpy(destination, stream->data + stream->position, copied);
    stream->position += copied;
    return copied;
}

static MemorySource* memory_source(j_decompress_ptr cinfo) {
    return reinterpret_cast<MemorySource*>(cinfo->src);
}

static void memory_init_source(j_decompress_ptr cinfo) {
    memory_source(cinfo)->start_of_file = true;
}

// Never suspends: past the end of the data it hands out an end-of-image marker, with the
// library's warning, so a cut stream still ends as a picture.
static boolean memory_fill_input_buffer(j_decompress_ptr cinfo) {
    MemorySource* source = memory_source(cinfo);
    size_t count = memory_read(source->buffer, MEMORY_SOURCE_CHUNK, source->stream);
    if (count == 0) {
        if (source->start_of_file)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    source->start_of_file = false;
    return TRUE;
}

static void memory_skip_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        (void)source->fill_input_buffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

static void memory_term_source(j_decompress_ptr) {}

void jpeg_memory_src(jpeg_decompress_struct* cinfo, MemoryStream* stream) {
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    if (!cinfo->src) {
        void* record = cinfo->mem->alloc_small(common, JPOOL_PERMANENT, sizeof(MemorySource));
        cinfo->src = static_cast<jpeg_source_mgr*>(record);
        memory_source(cinfo)->buffer = static_cast<JOCTET*>(
            cinfo->mem->alloc_small(common, JPOOL_PERMANENT, MEMORY_SOURCE_CHUNK));
    } else if (cinfo->src->init_source != memory_init_source) {
        // Another kind of source record is too small to be reused as ours.
        ERREXIT(cinfo, JERR_BUFFER_SIZE);
    }
    MemorySource* source = memory_source(cinfo);
    source->pub.init_source = memory_init_source;
    source->pub.fill_input_buffer = memory_fill_input_buffer;
    source->pub.skip_input_data = memory_skip_input_data;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = memory_term_source;
    source->stream = stream;
    source->start_of_file = true;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
}

// The standard error manager with one change: a fatal error, once its message is written,
// jumps back into the decoder instead of ending the process.
struct JpegErrorTrap {
    jpeg_error_mgr manager; // first, so the library's error pointer leads back here
    jmp_buf jump;
};

static void jpeg_error_jump(j_common_ptr cinfo) {
    cinfo->err->output_message(cinfo);
    longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

// Each scan of a progressive file is a pass over the whole picture, and nothing limits how
// many scans a file repeats: a few kilobytes of scan headers on a large picture would keep the
// decoder busy for minutes. Photographs have a dozen scans at most.
static constexpr int JPEG_MAX_SCANS = 100;

// Progress monitor: a file that goes past JPEG_MAX_SCANS scans ends like a fatal error.
static void jpeg_limit_scans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= JPEG_MAX_SCANS)
        return;
    std::fprintf(stderr, "JPEG file has more than %d scans\n", JPEG_MAX_SCANS);
    longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

// One decode. Plain data only: the error jump returns into the functions that take it and
// must cross no destructor; what it holds is released by jpeg_decode.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    jpeg_progress_mgr progress; // counts the scans
    MemoryStream stream;
    uint32_t* pixels; // the output image's pixels, output_width x output_height
    JSAMPLE* row;     // one scanline, output_width x output_components bytes
};

// The samples per pixel of a scanline in each output colour space this decoder converts; 0
// for the others. For CMYK and YCCK files the library's default output is CMYK: it undoes the
// YCC transform itself.
static int jpeg_components_of(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_GRAYSCALE:
        return 1;
    case JCS_RGB:
        return 3;
    case JCS_CMYK:
        return 4;
    default:
        return 0;
    }
}

// Whether the picture's pixels fit a RawImage; asked before the library allocates for it.
static bool jpeg_header_acceptable(const jpeg_decompress_struct* cinfo) {
    const uint64_t bytes = static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height * 4;
    return jpeg_components_of(cinfo->out_color_space) != 0 && bytes <= RawImage::MAX_BYTES;
}

// Creates the decompression object, reads the header and starts decompression; false on a
// fatal error (its message already written) or a picture this decoder does not take.
static bool jpeg_job_start(JpegJob* job) {
    if (setjmp(job->trap.jump))
        return false;
    jpeg_CreateDecompress(&job->cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    job->progress.progress_monitor = jpeg_limit_scans;
    job->cinfo.progress = &job->progress;
    jpeg_memory_src(&job->cinfo, &job->stream);
    jpeg_read_header(&job->cinfo, TRUE);
    if (!jpeg_header_acceptable(&job->cinfo))
        return false;
    jpeg_start_decompress(&job->cinfo);
    return job->cinfo.output_components == jpeg_components_of(job->cinfo.out_color_space);
}

static void jpeg_store_grey_row(uint32_t* out, const JSAMPLE* row, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x)
        out[x] = static_cast<uint32_t>(row[x]) * 0x010101u;
}

// a x b / 255 rounded to the nearest integer, for a and b from 0 to 255. With t = a x b + 128,
// (t + t / 256) / 256 gives it exactly for every pair, and no quotient lies halfway between two
// integers (255 is odd), so there is no tie to break.
static uint32_t jpeg_scale_255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

void jpeg_row_from_cmyk(uint32_t* out, const uint8_t* in, uint32_t width, bool adobe_inverted) {
    // Each channel multiplies the white that two inks leave; an inverted sample is that white.
    const auto white = [adobe_inverted](uint8_t sample) -> uint32_t {
        return adobe_inverted ? sample : 255u - sample;
    };
    for (uint32_t x = 0; x < width; ++x, in += 4) {
        const uint32_t left_by_k = white(in[3]);
        out[x] = jpeg_scale_255(white(in[0]), left_by_k) << 16 |
                 jpeg_scale_255(white(in[1]), left_by_k) << 8 |
                 jpeg_scale_255(white(in[2]), left_by_k);
    }
}

// One scanline into the picture, converted from the output colour space jpeg_job_start let
// through.
static void jpeg_store_row(const jpeg_decompress_struct* cinfo, uint32_t* out, const JSAMPLE* row) {
    switch (cinfo->out_color_space) {
    case JCS_GRAYSCALE:
        jpeg_store_grey_row(out, row, cinfo->output_width);
        break;
    case JCS_CMYK:
        jpeg_row_from_cmyk(out, row, cinfo->output_width, cinfo->saw_Adobe_marker);
        break;
    default: // JCS_RGB
        pixel_row_from_rgb(out, row, cinfo->output_width);
        break;
    }
}

// Decodes every scanline into job->pixels and finishes; false on a fatal error.
static bool jpeg_job_read_rows(JpegJob* job) {
    if (setjmp(job->trap.jump))
        return false;
    jpeg_decompress_struct* cinfo = &job->cinfo;
    JSAMPROW rows[1] = {job->row};
    while (cinfo->output_scanline < cinfo->output_height) {
        uint32_t* out =
            job->pixels + static_cast<size_t>(cinfo->output_scanline) * cinfo->output_width;
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
            return false;
        jpeg_store_row(cinfo, out, job->row);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

std::unique_ptr<RawImage> jpeg_decode(const uint8_t* bytes, size_t length) {
    if ((!bytes && length) || length > UINT32_MAX)
        return nullptr;
    JpegJob job{};
    job.stream = MemoryStream{bytes, static_cast<uint32_t>(length), 0};
    job.cinfo.err = jpeg_std_error(&job.trap.manager);
    job.trap.manager.error_exit = jpeg_error_jump;
    std::unique_ptr<RawImage> image;
    bool decoded = jpeg_job_start(&job);
    if (decoded) {
        image = RawImage::create(static_cast<int32_t>(job.cinfo.output_width),
                                 static_cast<int32_t>(job.cinfo.output_height));
        job.row = static_cast<JSAMPLE*>(
            std::malloc(static_cast<size_t>(job.cinfo.output_width) * job.cinfo.output_components));
        job.pixels = image ? image->pixels : nullptr;
        decoded = image && job.row && jpeg_job_read_rows(&job);
    }
    std::free(job.row);
    jpeg_destroy_decompress(&job.cinfo);
    if (!decoded)
        return nullptr;
    return image;
}
