// Limits on what a picture may cost. Targa pictures larger than RawImage::MAX_BYTES are
// refused from their header alone: the decoder gets every byte it could ask for, but the
// pixel bytes lie in memory that may not be touched, so reading one of them ends the test
// program. JPEG files may not repeat scans without end.
#include "resources/jpeg.h"
#include "resources/raw_image.h"
#include "resources/targa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A Targa file of width x height at depth bits, complete in length, of which only the header
// page may be read.
class GuardedTarga {
public:
    GuardedTarga(uint32_t width, uint32_t height, uint8_t depth)
        : length_(18 + static_cast<size_t>(width) * height * (depth / 8)) {
        void* block =
            mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
            return;
        bytes_ = static_cast<uint8_t*>(block);
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        if (mprotect(bytes_, page, PROT_READ | PROT_WRITE) != 0)
            return;
        bytes_[2] = 2; // uncompressed true colour
        bytes_[12] = static_cast<uint8_t>(width);
        bytes_[13] = static_cast<uint8_t>(width >> 8);
        bytes_[14] = static_cast<uint8_t>(height);
        bytes_[15] = static_cast<uint8_t>(height >> 8);
        bytes_[16] = depth;
        // Everything from the first pixel on may not be read.
        if (mprotect(bytes_, page, PROT_READ) == 0)
            ready_ = true;
    }
    ~GuardedTarga() {
        if (bytes_)
            munmap(bytes_, length_);
    }
    GuardedTarga(const GuardedTarga&) = delete;
    GuardedTarga& operator=(const GuardedTarga&) = delete;

    bool ready() const { return ready_; }
    const uint8_t* bytes() const { return bytes_; }
    size_t length() const { return length_; }

private:
    size_t length_;
    uint8_t* bytes_ = nullptr;
    bool ready_ = false;
};

TEST(PictureLimits, TargaPastTheLimitIsRefusedBeforeAnyPixelIsRead) {
    // 8193 x 8192 pixels need 4 x 8192 bytes more than RawImage::MAX_BYTES.
    ASSERT_GT(uint64_t{8193} * 8192 * 4, RawImage::MAX_BYTES);
    for (uint8_t depth : {24, 32}) {
        GuardedTarga file(8193, 8192, depth);
        ASSERT_TRUE(file.ready());
        EXPECT_EQ(targa_decode(file.bytes(), file.length()), nullptr) << int{depth};
    }
    GuardedTarga widest(65535, 65535, 32);
    ASSERT_TRUE(widest.ready());
    EXPECT_EQ(targa_decode(widest.bytes(), widest.length()), nullptr);
}

// A progressive JPEG with count more copies of one of its scans before the end marker: a scan
// of the first component's AC coefficients, with no data, so each copy costs the decoder a
// pass over the whole picture and the file only ten bytes.
std::vector<uint8_t> with_extra_scans(std::vector<uint8_t> jpeg, int count) {
    const uint8_t scan[] = {0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x00};
    jpeg.resize(jpeg.size() - 2);
    for (int i = 0; i < count; ++i)
        jpeg.insert(jpeg.end(), std::begin(scan), std::end(scan));
    jpeg.insert(jpeg.end(), {0xff, 0xd9});
    return jpeg;
}

int scans_in(const std::vector<uint8_t>& jpeg) {
    int scans = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        scans += jpeg[i] == 0xff && jpeg[i + 1] == 0xda; // stuffed data never has ff da
    return scans;
}

TEST(PictureLimits, JpegWithMoreThanAHundredScansIsRefused) {
    std::ifstream in(PROGRESSIVE_JPEG, std::ios::binary);
    const std::vector<uint8_t> progressive{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(scans_in(progressive), 10);
    ASSERT_EQ(progressive.back(), 0xd9);

    testing::internal::CaptureStderr();
    const std::vector<uint8_t> at_the_limit = with_extra_scans(progressive, 90);
    const std::unique_ptr<RawImage> hundred = jpeg_decode(at_the_limit.data(), at_the_limit.size());
    const std::vector<uint8_t> too_many = with_extra_scans(progressive, 91);
    const std::unique_ptr<RawImage> refused = jpeg_decode(too_many.data(), too_many.size());
    const std::string messages = testing::internal::GetCapturedStderr();

    ASSERT_NE(hundred, nullptr);
    EXPECT_EQ(hundred->width, 24);
    EXPECT_EQ(hundred->height, 16);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(messages.find("JPEG file has more than 100 scans"), std::string::npos) << messages;
}

} // namespace
