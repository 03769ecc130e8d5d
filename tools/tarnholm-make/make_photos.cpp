/*
 * Works out the size at which a photograph fills the content band, then resamples it and codes it
 * as a JPEG. photos_gallery_jpeg takes its whole geometry from photos_fit, so the two must agree
 * on whether the result is the picture alone or a full band with the picture copied in.
 */
#include "tools/tarnholm-make/make_photos.h"

#include "render/screen_layout.h"
#include "tools/imagefile/image_write.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int QUALITY = 90;
constexpr double MAX_ENLARGEMENT = 2.0;

// The even number nearest to value, at least 2 and at most limit.
int nearest_even(double value, int limit) {
    // Halving before rounding makes the result even: 601 gives 300.5, then 301, then 602. The
    // lower bound catches very flat pictures, where 0.8 would round to 0.
    const int even = 2 * static_cast<int>(std::lround(value / 2));
    return std::clamp(even, 2, limit);
}

} // namespace

GalleryFit photos_fit(int width, int height) {
    GalleryFit fit;
    const double scale = std::min(static_cast<double>(CONTENT_WIDTH) / width,
                                  static_cast<double>(CONTENT_HEIGHT) / height);
    // Doubling stays inside the band here, so x and y cannot be negative: 300 x 200 has scale
    // 2.25, becomes 600 x 400 and lands at 100, 25.
    if (scale > MAX_ENLARGEMENT) {
        fit.width = 2 * width;
        fit.height = 2 * height;
        fit.on_band = true;
        fit.x = (CONTENT_WIDTH - fit.width) / 2;
        fit.y = (CONTENT_HEIGHT - fit.height) / 2;
    } else if (static_cast<int64_t>(width) * CONTENT_HEIGHT >=
               static_cast<int64_t>(height) * CONTENT_WIDTH) {
        fit.width = CONTENT_WIDTH;
        fit.height =
            nearest_even(static_cast<double>(height) * CONTENT_WIDTH / width, CONTENT_HEIGHT);
    } else {
        fit.height = CONTENT_HEIGHT;
        fit.width =
            nearest_even(static_cast<double>(width) * CONTENT_HEIGHT / height, CONTENT_WIDTH);
    }
    return fit;
}

std::vector<uint8_t> photos_gallery_jpeg(const Image8& picture, const std::vector<uint32_t>& band) {
    const GalleryFit fit = photos_fit(picture.width, picture.height);
    Image8 resized;
    const bool fitted = picture.width == fit.width && picture.height == fit.height;
    // Refers to picture or to resized without copying either, so resized must outlive it.
    const Image8& sized =
        fitted ? picture : (resized = image_resize(picture, fit.width, fit.height));
    if (!fit.on_band)
        return jpeg_encode(fit.width, fit.height, sized.channels, QUALITY,
                           image_words(sized).data());
    std::vector<uint32_t> canvas = band;
    const std::vector<uint32_t> words = image_words(sized);
    for (int y = 0; y < fit.height; ++y)
        std::copy_n(words.begin() + static_cast<ptrdiff_t>(y) * fit.width, fit.width,
                    canvas.begin() + static_cast<ptrdiff_t>(fit.y + y) * CONTENT_WIDTH + fit.x);
    return jpeg_encode(CONTENT_WIDTH, CONTENT_HEIGHT, 3, QUALITY, canvas.data());
}
