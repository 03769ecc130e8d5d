// Pictures larger than RawImage::MAX_BYTES are refused from their header alone: the decoder
// gets every byte it could ask for, but the pixel bytes lie in memory that may not be touched,
// so reading one of them ends the test program.
#include "resources/raw_image.h"
#include "resources/targa.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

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

} // namespace
