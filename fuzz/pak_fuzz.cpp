// The archive reader on any file: the input becomes the archive file, which is opened the way
// the viewer opens it, listed, and read entry by entry through every reading path (the
// loader's file_load, a read by index, the packed bytes). Checked: every directory entry lies
// inside the file, every buffer handed out holds the length it is handed out with, and the
// file is never changed.
#include "fuzz/fuzz_check.h"
#include "pak/pak.h"
#include "resources/resource_loader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string archive_path; // the file that holds the input, in a folder of this process's own

bool archive_file_write(const uint8_t* data, size_t size) {
    if (archive_path.empty())
        archive_path = fuzz_temp_folder("pak") + "/input.vsk";
    FILE* file = std::fopen(archive_path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool archive_file_equals(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(archive_path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> now(size + 1);
    const size_t got = std::fread(now.data(), 1, now.size(), file);
    std::fclose(file);
    return got == size && (size == 0 || std::memcmp(now.data(), data, size) == 0);
}

void touch_last(const ByteBuffer& bytes, uint64_t length) {
    if (bytes && length > 0)
        fuzz_touch(bytes.get() + length - 1);
}

// The entry lies wholly inside the file: header, both texts and its packed bytes.
void check_entry_inside(const PakEntry& entry, uint64_t file_size) {
    const uint64_t data = uint64_t{entry.offset} + PAK_ENTRY_HEADER_SIZE + std::strlen(entry.name) +
                          1 + std::strlen(entry.extra) + 1;
    FUZZ_CHECK(data + entry.packed_size <= file_size);
}

void read_every_entry(PakArchive& archive, uint64_t file_size) {
    const PakEntryList* directory = archive.directory();
    FUZZ_CHECK(directory != nullptr);
    for (int i = 0; i < directory->size(); ++i) {
        const PakEntry* entry = directory->at(i);
        FUZZ_CHECK(entry != nullptr);
        check_entry_inside(*entry, file_size);
        const int first = archive.find(entry->name);
        FUZZ_CHECK(first >= 0 && first <= i);

        int32_t length = -1;
        ByteBuffer loaded = file_load(entry->name, &length);
        if (loaded) {
            FUZZ_CHECK(length >= 0);
            FUZZ_CHECK(length == archive.unpacked_size(entry->name));
            touch_last(loaded, static_cast<uint64_t>(length));
        }
        ByteBuffer bytes = archive.read_entry(i);
        if (bytes)
            touch_last(bytes, entry->unpacked_size);
        ByteBuffer packed = archive.read_packed(i);
        if (packed)
            touch_last(packed, entry->packed_size);
    }
    FUZZ_CHECK(!archive.read_entry(-1) && !archive.read_entry(directory->size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!archive_file_write(data, size))
        return 0;
    // No folder by this name exists, so every resource comes from the archive or not at all.
    if (pak_init(archive_path.c_str(), "/nonexistent-tarnholm-fuzz/")) {
        PakArchive& archive = pak_global_archive();
        FUZZ_CHECK(archive.is_open());
        FUZZ_CHECK(archive.file_size() == size);
        read_every_entry(archive, size);
    } else {
        FUZZ_CHECK(!pak_is_available());
    }
    pak_shutdown();
    FUZZ_CHECK(archive_file_equals(data, size));
    return 0;
}
