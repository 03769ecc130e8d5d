#include "pak/pak.h"

#include "pak/lzw.h"
#include "platform/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <zlib.h>

// Deflate's best case: a 258-byte match in two bits.
constexpr uint64_t ZLIB_MAX_RATIO = 1032;
// The resource length is a signed 32-bit count, so larger entries cannot be handed out.
constexpr uint32_t PAK_MAX_UNPACKED = 0x7fffffff;
// Names block: at least the two NULs.
constexpr uint32_t PAK_MIN_NAMES_BLOCK = 2;
static const char PAK_OUT_OF_MEMORY[] = "out of memory";

static PakArchive pak_archive;                       // the process-wide archive
static bool pak_available = false;                   // pak_init opened pak_archive
static char pak_fallback_dir[PAK_FALLBACK_DIR_SIZE]; // loose files' folder, with its separator

// The one way an operation here fails: the reason goes to the caller who asked for it, and
// the result converts to what the failing function returns, false or a null buffer.
struct PakFailure {
    operator bool() const { return false; }
    operator ByteBuffer() const { return nullptr; }
};

static PakFailure pak_fail(const char** why, const char* reason) {
    if (why)
        *why = reason;
    return {};
}

// ---- the directory list ----

PakEntryList::PakEntryList() : items(nullptr), count(0), capacity(0) {
    items = static_cast<PakEntry*>(std::malloc(8 * sizeof(PakEntry)));
    if (items)
        capacity = 8;
}

PakEntryList::~PakEntryList() {
    for (int i = 0; i < count; ++i) {
        std::free(items[i].name);
        std::free(items[i].extra);
    }
    std::free(items);
}

bool PakEntryList::append(const PakEntry& record) {
    if (count == capacity) {
        // Grown by half each time, so a long directory costs linear time in copies.
        const size_t grown = static_cast<size_t>(capacity) + static_cast<size_t>(capacity) / 2 + 8;
        auto* bigger = static_cast<PakEntry*>(std::realloc(items, grown * sizeof(PakEntry)));
        if (!bigger)
            return false;
        items = bigger;
        capacity = static_cast<int>(grown);
    }
    items[count++] = record;
    return true;
}

const PakEntry* PakEntryList::at(int index) const {
    if (index < 0 || index >= count)
        return nullptr;
    return &items[index];
}

// ---- opening ----

static bool pak_read_exactly(FILE* file, void* out, size_t length) {
    return std::fread(out, 1, length, file) == length;
}

static uint64_t pak_measure_file(FILE* file) {
    const int64_t size = file_size(file);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool PakArchive::open(const char* file_name) {
    close();
    if (!file_name)
        return false;
    if (FILE* stream = std::fopen(file_name, "r+b"))
        return open_stream(stream, false, nullptr);
    if (FILE* stream = std::fopen(file_name, "rb"))
        return open_stream(stream, false, nullptr);
    // Created only when nothing is there, so an existing file that refused both reading
    // modes (write-only, say) is never truncated.
    FILE* stream = file_create_new(file_name);
    if (!stream)
        return false;
    if (!open_stream(stream, true, nullptr)) {
        std::remove(file_name);
        return false;
    }
    return true;
}

bool PakArchive::open_existing(const char* file_name, const char** why) {
    close();
    if (!file_name)
        return pak_fail(why, "no file name");
    FILE* stream = std::fopen(file_name, "rb");
    if (!stream)
        return pak_fail(why, std::strerror(errno));
    return open_stream(stream, false, why);
}

bool PakArchive::open_stream(FILE* stream, bool created, const char** why) {
    file = stream;
    entries = new (std::nothrow) PakEntryList();
    stop_reason = nullptr;
    entries_end = PAK_HEADER_SIZE;
    bool opened = entries ? true : pak_fail(why, PAK_OUT_OF_MEMORY);
    if (opened && created)
        opened = write_new_header(why);
    else if (opened) {
        size_on_open = pak_measure_file(file);
        opened = read_header(why) && read_directory(why);
    }
    if (!opened)
        close();
    return opened;
}

// A header that did not reach the disk would leave a file no later run can open.
bool PakArchive::write_new_header(const char** why) {
    header = pak_header_new(pak_date_from_time(std::time(nullptr)));
    uint8_t bytes[PAK_HEADER_SIZE];
    pak_header_encode(header, bytes);
    size_on_open = PAK_HEADER_SIZE;
    if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes || std::fflush(file) != 0)
        return pak_fail(why, "the new archive's header cannot be written");
    return true;
}

bool PakArchive::read_header(const char** why) {
    uint8_t bytes[PAK_HEADER_SIZE];
    if (!file_seek(file, 0) || !pak_read_exactly(file, bytes, sizeof bytes))
        return pak_fail(why, "shorter than the 64-byte archive header");
    header = pak_header_decode(bytes);
    if (std::memcmp(header.magic, PAK_MAGIC, sizeof PAK_MAGIC) != 0)
        return pak_fail(why, "not a Vessko archive (no \"[VESSKO]\" magic)");
    if (header.version != PAK_VERSION)
        return pak_fail(why, "unsupported archive version");
    return true;
}

// Entries that do not fit the file end the directory there, with the reason kept in
// stop_reason; the entries before them stay readable. This also bounds a huge entry_count by
// the file's size. Only running out of memory fails the open.
bool PakArchive::read_directory(const char** why) {
    uint64_t offset = PAK_HEADER_SIZE;
    for (int32_t i = 0; i < header.entry_count; ++i) {
        uint32_t entry_size = 0;
        const char* problem = nullptr;
        if (!read_directory_entry(offset, &entry_size, &problem)) {
            if (problem == PAK_OUT_OF_MEMORY)
                return pak_fail(why, problem);
            stop_reason = problem;
            return true;
        }
        offset += entry_size;
        entries_end = offset;
    }
    return true;
}

// A heap copy of text, released with std::free; null when memory runs out.
static char* pak_copy_text(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// Reads the entry at offset into the list. False, with the reason, when it does not fit the
// file or memory runs out (PAK_OUT_OF_MEMORY).
bool PakArchive::read_directory_entry(uint64_t offset, uint32_t* entry_size, const char** why) {
    // The directory keeps 32-bit offsets: an entry that begins past them cannot be recorded.
    // One that begins below 4 GiB is read wherever it ends; its data offset is taken in 64 bits.
    if (offset > UINT32_MAX)
        return pak_fail(why, "entry begins past the 4 GiB that a directory offset can address");
    uint8_t bytes[PAK_ENTRY_HEADER_SIZE];
    if (offset + PAK_ENTRY_HEADER_SIZE > size_on_open || !file_seek(file, offset) ||
        !pak_read_exactly(file, bytes, sizeof bytes))
        return pak_fail(why, "entry header runs past the end of the file");
    const PakEntryHeader eh = pak_entry_header_decode(bytes);
    const uint64_t minimum = PAK_ENTRY_HEADER_SIZE + uint64_t{eh.packed_size} + PAK_MIN_NAMES_BLOCK;
    if (eh.entry_size < minimum)
        return pak_fail(why, "entry_size is smaller than its header, names and data");
    if (offset + eh.entry_size > size_on_open)
        return pak_fail(why, "entry runs past the end of the file");
    const uint32_t names_length = eh.entry_size - eh.packed_size - PAK_ENTRY_HEADER_SIZE;
    ByteBuffer block = byte_buffer_alloc(names_length);
    if (!block)
        return pak_fail(why, PAK_OUT_OF_MEMORY);
    if (!pak_read_exactly(file, block.get(), names_length))
        return pak_fail(why, "names block cannot be read");
    const char* name = reinterpret_cast<const char*>(block.get());
    const char* name_end = static_cast<const char*>(std::memchr(name, 0, names_length));
    const char* extra_end = name_end ? static_cast<const char*>(std::memchr(
                                           name_end + 1, 0, names_length - (name_end + 1 - name)))
                                     : nullptr;
    if (!extra_end)
        return pak_fail(why, "names block lacks the NULs that end its two texts");
    PakEntry record{};
    record.name = pak_copy_text(name);
    record.extra = pak_copy_text(name_end + 1);
    record.packed_size = eh.packed_size;
    record.unpacked_size = eh.unpacked_size;
    record.offset = static_cast<uint32_t>(offset);
    record.date = eh.date;
    record.flags = eh.flags;
    if (!record.name || !record.extra || !entries->append(record)) {
        std::free(record.name);
        std::free(record.extra);
        return pak_fail(why, PAK_OUT_OF_MEMORY);
    }
    *entry_size = eh.entry_size;
    return true;
}

bool PakArchive::close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    delete entries;
    entries = nullptr;
    return true;
}

// ---- lookups ----

int PakArchive::find(const char* name) const {
    if (!entries || !name)
        return -1;
    for (int i = 0; i < entries->size(); ++i) {
        if (std::strcmp(entries->at(i)->name, name) == 0)
            return i;
    }
    return -1;
}

int PakArchive::unpacked_size(const char* name) const {
    const int index = find(name);
    if (index < 0)
        return -1;
    return static_cast<int>(entries->at(index)->unpacked_size);
}

// ---- reading entries ----

uint64_t pak_data_offset(const PakEntry& entry) {
    return uint64_t{entry.offset} + PAK_ENTRY_HEADER_SIZE + std::strlen(entry.name) + 1 +
           std::strlen(entry.extra) + 1;
}

ByteBuffer PakArchive::read(const char* name) {
    return read_entry(find(name));
}

ByteBuffer PakArchive::read_entry(int index, const char** why) {
    const PakEntry* entry = entries ? entries->at(index) : nullptr;
    if (!entry)
        return pak_fail(why, "no such entry");
    if (entry->unpacked_size > PAK_MAX_UNPACKED)
        return pak_fail(why, "unpacked size does not fit a signed 32-bit length");
    const uint64_t data_offset = pak_data_offset(*entry);
    switch (pak_entry_method(entry->flags)) {
    case PAK_FLAG_STORED:
        return read_stored(*entry, data_offset, why);
    case PAK_FLAG_LZW:
        return read_lzw(*entry, data_offset, why);
    case PAK_FLAG_ZLIB:
        return read_zlib(*entry, data_offset, why);
    default:
        return pak_fail(why, "no storage method bit is set in its flags");
    }
}

ByteBuffer PakArchive::read_packed(int index, const char** why) {
    const PakEntry* entry = entries ? entries->at(index) : nullptr;
    if (!entry)
        return pak_fail(why, "no such entry");
    return read_at(pak_data_offset(*entry), entry->packed_size, why);
}

// length bytes from data_offset; null (never a partly filled buffer) when the file does
// not hold them all.
ByteBuffer PakArchive::read_at(uint64_t data_offset, uint32_t length, const char** why) {
    if (data_offset + length > size_on_open)
        return pak_fail(why, "its data runs past the end of the file");
    ByteBuffer bytes = byte_buffer_alloc(length);
    if (!bytes)
        return pak_fail(why, PAK_OUT_OF_MEMORY);
    if (!file_seek(file, data_offset) || !pak_read_exactly(file, bytes.get(), length))
        return pak_fail(why, "its data cannot be read in full");
    return bytes;
}

ByteBuffer PakArchive::read_stored(const PakEntry& entry, uint64_t data_offset, const char** why) {
    return read_at(data_offset, entry.unpacked_size, why);
}

ByteBuffer PakArchive::read_lzw(const PakEntry& entry, uint64_t data_offset, const char** why) {
    if (entry.unpacked_size > lzw_max_unpacked_size(entry.packed_size))
        return pak_fail(why, "unpacked size is more than its LZW stream could hold");
    ByteBuffer packed = read_at(data_offset, entry.packed_size, why);
    if (!packed)
        return nullptr;
    uint32_t announced = 0;
    ByteBuffer bytes = lzw_unpack(packed.get(), entry.packed_size, &announced, why);
    if (!bytes)
        return nullptr; // lzw_unpack gave the reason
    // The loader takes the length from the directory, so the buffer must hold that much.
    if (announced < entry.unpacked_size)
        return pak_fail(why, "its LZW stream announces fewer bytes than the directory");
    return bytes;
}

ByteBuffer PakArchive::read_zlib(const PakEntry& entry, uint64_t data_offset, const char** why) {
    if (entry.unpacked_size > entry.packed_size * ZLIB_MAX_RATIO)
        return pak_fail(why, "unpacked size is more than its zlib stream could hold");
    ByteBuffer packed = read_at(data_offset, entry.packed_size, why);
    if (!packed)
        return nullptr;
    ByteBuffer bytes = byte_buffer_alloc(entry.unpacked_size);
    if (!bytes)
        return pak_fail(why, PAK_OUT_OF_MEMORY);
    uLongf length = entry.unpacked_size;
    if (uncompress(bytes.get(), &length, packed.get(), entry.packed_size) != Z_OK)
        return pak_fail(why, "its zlib stream does not inflate");
    if (length < entry.unpacked_size)
        return pak_fail(why, "its zlib stream inflates to fewer bytes than the directory");
    return bytes;
}

// ---- the process-wide archive ----

bool pak_init(const char* archive_name, const char* fallback_dir) {
    // Checked first so that a refused directory leaves everything as it was.
    if (!fallback_dir || std::strlen(fallback_dir) >= PAK_FALLBACK_DIR_SIZE)
        return false;
    if (archive_name) {
        if (!pak_archive.open(archive_name)) {
            pak_available = false;
            return false;
        }
        pak_available = true;
    }
    std::memcpy(pak_fallback_dir, fallback_dir, std::strlen(fallback_dir) + 1);
    return true;
}

void pak_shutdown() {
    pak_archive.close();
    pak_available = false;
    pak_fallback_dir[0] = '\0';
}

bool pak_is_available() {
    return pak_available;
}

PakArchive& pak_global_archive() {
    return pak_archive;
}

const char* pak_fallback_directory() {
    return pak_fallback_dir;
}
