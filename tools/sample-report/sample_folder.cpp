// The generated part of the sample's report folder: the photographs, the pictures beside the
// pages' text and the songs, as files.
#include "platform/utf8_path.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/imagefile/png_write.h"
#include "tools/sample-report/sample.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

struct PagePicture {
    Scene scene;
    int variant;
};

// What the picture beside each page's text shows, page 1 to 11.
constexpr PagePicture PAGE_PICTURES[] = {
    {Scene::RoadHome, 0}, {Scene::Desks, 0},     {Scene::BigScreen, 0}, {Scene::Crowd, 1},
    {Scene::Fractal, 2},  {Scene::Lasers, 0},    {Scene::Plasma, 0},    {Scene::Tunnel, 0},
    {Scene::Bokeh, 0},    {Scene::LakeNight, 0}, {Scene::Sunrise, 0},
};
// Taken from the table, so a row added there also adds a page to the files written.
constexpr int PAGE_COUNT = sizeof PAGE_PICTURES / sizeof PAGE_PICTURES[0];
constexpr int PAGE_PICTURE_WIDTH = 212, PAGE_PICTURE_HEIGHT = 140;

// In the order of sample_song's index: 0 goes with the first name, 2 with the last.
const char* const SONG_FILES[] = {"songs/1 eternal hate.xm", "songs/2 kav_dot.xm",
                                  "songs/3 sekrit.xm"};

// Makes the parent folders, then writes the file over any older one. Empty bytes count as a
// failure of whatever made them. The outcome of making the folders is not tested, since a missing
// folder makes the write itself fail.
bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        *error = path + ": nothing was made";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(utf8_path(path).parent_path(), ec);
    if (file_write_bytes(path.c_str(), bytes.data(), bytes.size(), FileWrite::Overwrite))
        return true;
    *error = path + ": " + std::strerror(errno);
    return false;
}

} // namespace

// The clamp keeps the table index in range: 0 takes the first row and 12 the last. The seed
// follows n itself, so each page's details differ: page 1 gets 0x3a11 + 101, page 2 gets 0x3a11 +
// 202.
Picture sample_page_picture(int n) {
    const PagePicture& plan = PAGE_PICTURES[std::clamp(n, 1, PAGE_COUNT) - 1];
    // Drawn at twice the size and shrunk, for smooth edges.
    return pic_resize(scene_picture(plan.scene, PAGE_PICTURE_WIDTH * 2, PAGE_PICTURE_HEIGHT * 2,
                                    0x3a11u + static_cast<uint32_t>(n) * 101u, plan.variant),
                      PAGE_PICTURE_WIDTH, PAGE_PICTURE_HEIGHT);
}

// Stops at the first file that fails; those written before it stay in the folder.
bool sample_write_folder(const std::string& folder, std::string* error) {
    for (int n = 1; n <= GALLERY_SIZE; ++n)
        if (!write(folder + "/photos/" + std::to_string(n) + ".jpg", sample_photo(n), error))
            return false;
    for (int n = 1; n <= PAGE_COUNT; ++n) {
        // "/pictures/page07.png" is 20 characters and its NUL, well within the 32. The two digits
        // keep the pages in order when sorted by name.
        char name[32];
        std::snprintf(name, sizeof name, "/pictures/page%02d.png", n);
        const Picture picture = sample_page_picture(n);
        const std::vector<uint32_t> pixels = pic_pixels(picture, false);
        if (!write(folder + name, png_encode(picture.width, picture.height, pixels.data()), error))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!write(folder + "/" + SONG_FILES[i], xm_encode(sample_song(i)), error))
            return false;
    return true;
}
