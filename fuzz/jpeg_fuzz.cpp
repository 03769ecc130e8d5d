// The JPEG decoder on any bytes, from memory as LoadJpeg hands them over once the loader has
// fetched them: it returns a picture or null, never more than RawImage::MAX_BYTES of pixels,
// every pixel with an alpha byte of 0.
#include "fuzz/fuzz_check.h"
#include "resources/jpeg.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<RawImage> image = jpeg_decode(data, size);
    if (!image)
        return 0;
    FUZZ_CHECK(image->width >= 0 && image->height >= 0);
    const uint64_t count =
        static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height);
    FUZZ_CHECK(count * 4 <= RawImage::MAX_BYTES);
    for (uint64_t i = 0; i < count; ++i)
        FUZZ_CHECK((image->pixels[i] >> 24) == 0);
    return 0;
}
