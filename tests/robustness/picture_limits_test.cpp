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
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A Targa file of width x height at depth bits, complete in length, of which only the header
// page may be read: the rest is address space reserved with no memory behind it, which ends
// the program when touched.
class GuardedTarga {
public:
    GuardedTarga(uint32_t width, uint32_t height, uint8_t depth)
        : length_(18 + static_cast<size_t>(width) * height * (depth / 8)) {
        if (!reserve())
            return;
        bytes_[2] = 2; // uncompressed true colour
        bytes_[12] = static_cast<uint8_t>(width);
        bytes_[13] = static_cast<uint8_t>(width >> 8);
        bytes_[14] = static_cast<uint8_t>(height);
        bytes_[15] = static_cast<uint8_t>(height >> 8);
        bytes_[16] = depth;
        ready_ = make_header_read_only();
    }
    ~GuardedTarga() {
        if (!bytes_)
            return;
#if defined(_WIN32)
        VirtualFree(bytes_, 0, MEM_RELEASE);
#else
        munmap(bytes_, length_);
#endif
    }
    GuardedTarga(const GuardedTarga&) = delete;
    GuardedTarga& operator=(const GuardedTarga&) = delete;

    bool ready() const {
        return ready_;
    }
    const uint8_t* bytes() const {
        return bytes_;
    }
    size_t length() const {
        return length_;
    }

private:
    // The whole length reserved, the first page writable.
    bool reserve() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        void* block = VirtualAlloc(nullptr, length_, MEM_RESERVE, PAGE_NOACCESS);
        if (!block || !VirtualAlloc(block, page_, MEM_COMMIT, PAGE_READWRITE)) {
            if (block)
                VirtualFree(block, 0, MEM_RELEASE);
            return false;
        }
#else
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* block =
            mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
            return false;
        if (mprotect(block, page_, PROT_READ | PROT_WRITE) != 0) {
            munmap(block, length_);
            return false;
        }
#endif
        bytes_ = static_cast<uint8_t*>(block);
        return true;
    }

    bool make_header_read_only() {
#if defined(_WIN32)
        DWORD old = 0;
        return VirtualProtect(bytes_, page_, PAGE_READONLY, &old);
#else
        return mprotect(bytes_, page_, PROT_READ) == 0;
#endif
    }

    size_t length_;
    size_t page_ = 0;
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
