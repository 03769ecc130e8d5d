// The viewer's navigation on any key sequence: each input byte is one key handed to the real
// key handling, with the report pages, the shell's images and a gallery of small photographs
// loaded as loose files (some missing, one damaged, two hidden by their kind). Normally a
// frame passes before each key, so the gallery decodes its queued neighbours first; a byte
// with its top bit set skips that frame, which the main loop never does, to show that the
// gallery's queue holds even then. After every key the state is checked against the
// navigation rules kept here in their plainest form, and the gallery's cache and queue
// against their limits.
#include "app/main_loop.h"
#include "app/screen.h"
#include "app/songs.h"
#include "fuzz/fuzz_check.h"
#include "pak/pak.h"
#include "sections/gallery.h"
#include "sections/report.h"
#include "tools/imagefile/image_write.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Byte & 15 picks the key: every key the viewer knows, the arrows twice, and two it ignores.
constexpr int KEYS[16] = {KEY_TAB,  KEY_ENTER, KEY_ESCAPE, KEY_LEFT, KEY_UP,   KEY_RIGHT,
                          KEY_DOWN, KEY_1,     KEY_2,      KEY_F1,   KEY_LEFT, KEY_RIGHT,
                          KEY_UP,   KEY_DOWN,  65,         0};
constexpr uint8_t NO_FRAME = 0x80;

// Gallery entries (by index) hidden by a kind whose flag is off, and one of an unknown kind,
// which shows like kind 1.
constexpr int HIDDEN[2] = {9, 10};
constexpr int UNKNOWN_KIND = 11;
// Photographs that are not there at all, and one whose bytes are not a JPEG stream.
constexpr int MISSING[2] = {4, 20};
constexpr int DAMAGED = 3;
constexpr int MISSING_PAGE = 5; // page05.tga

std::string content_root; // the folder with data/ in it, removed at exit

bool is_hidden(int index) {
    return index == HIDDEN[0] || index == HIDDEN[1];
}

void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen((content_root + "/data/" + name).c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

void write_tga(const std::string& name, int width, int height, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    write_bytes(name, tga_encode(width, height, 32, pixels.data()));
}

// Photographs of shapes that land unscaled (800 wide, or 450 high) or nearly so (800 x 7 has
// one row too many for its rectangle), all cheap to decode; the last one is a small square,
// scaled onto the whole band.
void write_photo(int number) {
    const int shapes[4][2] = {{800, 8}, {8, 450}, {800, 7}, {16, 16}};
    const int* shape = shapes[number == GALLERY_SIZE ? 3 : number % 3];
    std::vector<uint32_t> pixels(static_cast<size_t>(shape[0]) * shape[1],
                                 0x102030u * static_cast<uint32_t>(number));
    write_bytes(std::to_string(number) + ".jpg",
                jpeg_encode(shape[0], shape[1], 3, 50, pixels.data()));
}

void write_content() {
    std::filesystem::create_directories(content_root + "/data");
    write_tga("background.tga", 800, 600, 0xff406080);
    for (const char* name : {"instructions.tga", "credits.tga", "music.tga"})
        write_tga(name, 800, 450, 0xff112233);
    for (int page = 1; page <= REPORT_PAGE_COUNT; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "page%02d.tga", page);
        if (page != MISSING_PAGE)
            write_tga(name, 800, 450, 0xff000000u | static_cast<uint32_t>(page) * 0x0a0b0c);
    }
    for (int index = 0; index < GALLERY_SIZE; ++index) {
        if (index == MISSING[0] || index == MISSING[1])
            continue;
        if (index == DAMAGED)
            write_bytes(std::to_string(index + 1) + ".jpg", {0xff, 0xd8, 0xff, 0xdb, 0, 0});
        else
            write_photo(index + 1);
    }
}

// The navigation rules: sections, the remembered section, the report page, the picture on
// show and the song, as the key table gives them.
struct Model {
    int section = SECTION_HELP;
    int remembered = SECTION_REPORT;
    int page = 0;
    int picture = 0;
    int song = 1;
    bool quit = false;

    static int picture_step(int index, int d) {
        do
            index = (index + d + GALLERY_SIZE) % GALLERY_SIZE;
        while (is_hidden(index));
        return index;
    }

    void step(int d) {
        if (section == SECTION_REPORT)
            page = (page + d + REPORT_PAGE_COUNT) % REPORT_PAGE_COUNT;
        else if (section == SECTION_PICTURES)
            picture = picture_step(picture, d);
    }

    void key(int code) {
        if (code == KEY_ESCAPE)
            quit = true;
        if (section == SECTION_HELP) {
            section = remembered;
            return;
        }
        if (code == KEY_LEFT)
            step(-1);
        else if (code == KEY_RIGHT)
            step(1);
        else if (code == KEY_UP && section != SECTION_REPORT)
            --section;
        else if (code == KEY_DOWN && section != SECTION_MUSIC)
            ++section;
        else if (code == KEY_F1) {
            remembered = section;
            section = SECTION_HELP;
        }
        if (section == SECTION_MUSIC)
            song = code == KEY_1 ? 1 : code == KEY_2 ? 2 : code == KEY_TAB ? 3 : song;
    }
};

void check_against(const Model& model) {
    FUZZ_CHECK(main_loop_current_section() >= SECTION_HELP &&
               main_loop_current_section() <= SECTION_MUSIC);
    FUZZ_CHECK(main_loop_current_section() == model.section);
    FUZZ_CHECK(main_loop_remembered_section() == model.remembered);
    FUZZ_CHECK(main_loop_quit_requested() == model.quit);
    FUZZ_CHECK(report_current_page() >= 0 && report_current_page() < REPORT_PAGE_COUNT);
    FUZZ_CHECK(report_current_page() == model.page);
    FUZZ_CHECK(gallery_current_index() == model.picture);
    FUZZ_CHECK(songs_current() == model.song);
}

// At most three pictures, all of them the one on show or its neighbours; at most two queued,
// each a neighbour still without its picture.
void check_gallery() {
    const int current = gallery_current_index();
    const int next = Model::picture_step(current, 1);
    const int previous = Model::picture_step(current, -1);
    FUZZ_CHECK(gallery_cached_count() <= 3);
    for (int index = 0; index < GALLERY_SIZE; ++index)
        if (gallery_has_picture(index))
            FUZZ_CHECK(index == current || index == next || index == previous);
    FUZZ_CHECK(gallery_pending_count() >= 0 && gallery_pending_count() <= 2);
    for (int slot = 0; slot < gallery_pending_count(); ++slot) {
        const int index = gallery_pending_at(slot);
        FUZZ_CHECK(index == next || index == previous);
        FUZZ_CHECK(!gallery_has_picture(index));
    }
}

void start_state() {
    gallery_reset();
    for (int index : HIDDEN)
        gallery_set_kind(index, 2);
    gallery_set_kind(UNKNOWN_KIND, 9);
    main_loop_set_start_sections();
    main_loop_clear_quit();
    songs_select_first();
    while (report_current_page() != 0)
        report_show(*screen_content(), REPORT_NEXT);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    content_root = fuzz_temp_folder("navigation");
    write_content();
    static const std::string data_dir = content_root + "/data/";
    FUZZ_CHECK(pak_init(nullptr, data_dir.c_str()));
    for (ShellImage image : {IMAGE_BACKGROUND, IMAGE_MUSIC, IMAGE_INSTRUCTIONS, IMAGE_CREDITS})
        screen_load_image(image);
    report_load();
    screen_create_content();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_state();
    Model model;
    for (size_t i = 0; i < size; ++i) {
        if (!(data[i] & NO_FRAME)) {
            gallery_load_pending();
            FUZZ_CHECK(gallery_pending_count() == 0);
        }
        const int code = KEYS[data[i] & 15];
        main_loop_handle_key(code);
        model.key(code);
        check_against(model);
        check_gallery();
    }
    return 0;
}
