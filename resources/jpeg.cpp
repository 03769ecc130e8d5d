#include "resources/jpeg.h"

#include "resources/resource_loader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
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

// One decode. Plain data only: the error jump returns into the functions that take it and
// must cross no destructor; what it holds is released by jpeg_decode.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    MemoryStream stream;
    uint32_t* pixels; // the output image's pixels, output_width x output_height
    JSAMPLE* row;     // one scanline, output_width x output_components bytes
};

// Whether the picture's pixels fit a RawImage; asked before the library allocates for it.
static bool jpeg_header_acceptable(const jpeg_decompress_struct* cinfo) {
    const uint64_t bytes = static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height * 4;
    const bool colours =
        cinfo->out_color_space == JCS_RGB || cinfo->out_color_space == JCS_GRAYSCALE;
    return colours && bytes <= RawImage::MAX_BYTES;
}

// Creates the decompression object, reads the header and starts decompression; false on a
// fatal error (its message already written) or a picture this decoder does not take.
static bool jpeg_job_start(JpegJob* job) {
    if (setjmp(job->trap.jump))
        return false;
    jpeg_CreateDecompress(&job->cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_memory_src(&job->cinfo, &job->stream);
    jpeg_read_header(&job->cinfo, TRUE);
    if (!jpeg_header_acceptable(&job->cinfo))
        return false;
    jpeg_start_decompress(&job->cinfo);
    return job->cinfo.output_components == 3 || job->cinfo.output_components == 1;
}

void jpeg_rgb_row_to_pixels_scalar(uint32_t* out, const uint8_t* row, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, row += 3)
        out[x] = static_cast<uint32_t>(row[0]) << 16 | static_cast<uint32_t>(row[1]) << 8 | row[2];
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels a step: a 32-byte load holds them in its first 24 bytes; the dword permute
// gives each 128-bit lane 4 pixels at its start, and the in-lane byte shuffle reverses each
// pixel's three bytes and puts a zero byte above them. A load takes 8 bytes past its 8
// pixels, so the vector steps stop while at least 11 pixels remain and the row is never read
// past its end.
__attribute__((target("avx2"))) static void
jpeg_rgb_row_to_pixels_avx2(uint32_t* out, const uint8_t* row, uint32_t width) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                           2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    uint32_t x = 0;
    for (; x + 11 <= width; x += 8, row += 24) {
        const __m256i rgb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(rgb, lanes), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
    jpeg_rgb_row_to_pixels_scalar(out + x, row, width - x);
}

static bool jpeg_has_avx2() {
    __builtin_cpu_init(); // may run from a static initialiser, before the library's own
    return __builtin_cpu_supports("avx2");
}

static const bool use_avx2 = jpeg_has_avx2(); // decided once, before main
#endif

void jpeg_rgb_row_to_pixels(uint32_t* out, const uint8_t* row, uint32_t width) {
#if defined(__x86_64__) || defined(__i386__)
    if (use_avx2)
        return jpeg_rgb_row_to_pixels_avx2(out, row, width);
#endif
    jpeg_rgb_row_to_pixels_scalar(out, row, width);
}

static void jpeg_store_grey_row(uint32_t* out, const JSAMPLE* row, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x)
        out[x] = static_cast<uint32_t>(row[x]) * 0x010101u;
}

// Decodes every scanline into job->pixels and finishes; false on a fatal error.
static bool jpeg_job_read_rows(JpegJob* job) {
    if (setjmp(job->trap.jump))
        return false;
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const bool grey = cinfo->output_components == 1;
    JSAMPROW rows[1] = {job->row};
    while (cinfo->output_scanline < cinfo->output_height) {
        uint32_t* out =
            job->pixels + static_cast<size_t>(cinfo->output_scanline) * cinfo->output_width;
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
            return false;
        if (grey)
            jpeg_store_grey_row(out, job->row, cinfo->output_width);
        else
            jpeg_rgb_row_to_pixels(out, job->row, cinfo->output_width);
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

std::unique_ptr<RawImage> LoadJpeg(const char* name) {
    int32_t length = 0;
    ByteBuffer bytes = file_load(name, &length);
    if (!bytes)
        return nullptr;
    return jpeg_decode(bytes.get(), static_cast<size_t>(length));
}
