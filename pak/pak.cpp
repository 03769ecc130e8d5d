#include "pak/pak.h"

#include "pak/byte_order.h"
#include "pak/lzw.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <sys/types.h>
#include <zlib.h>

// Deflate's best case: a 258-byte match in two bits.
constexpr uint64_t ZLIB_MAX_RATIO = 1032;
// The resource length is a signed 32-bit count, so larger entries cannot be handed out.
constexpr uint32_t PAK_MAX_UNPACKED = 0x7fffffff;
// Names block: at least the two NULs.
constexpr uint32_t PAK_MIN_NAMES_BLOCK = 2;

static PakArchive pak_archive;                       // the process-wide archive
static bool pak_available = false;                   // pak_init opened pak_archive
static char pak_fallback_dir[PAK_FALLBACK_DIR_SIZE]; // loose files' folder, with its separator

// ---- on-disk records ----

static void pak_date_encode(const PakDate& date, uint8_t* out) {
    le_write_u16(out, date.year);
    out[2] = date.month;
    out[3] = date.day;
}

static PakDate pak_date_decode(const uint8_t* in) {
    return PakDate{le_read_u16(in), in[2], in[3]};
}

void pak_header_encode(const PakHeader& header, uint8_t out[PAK_HEADER_SIZE]) {
    std::memcpy(out, header.magic, 8);
    le_write_u32(out + 8, header.version);
    pak_date_encode(header.date1, out + 12);
    pak_date_encode(header.date2, out + 16);
    le_write_u32(out + 20, static_cast<uint32_t>(header.entry_count));
    std::memcpy(out + 24, header.reserved, sizeof header.reserved);
}

PakHeader pak_header_decode(const uint8_t in[PAK_HEADER_SIZE]) {
    PakHeader header{};
    std::memcpy(header.magic, in, 8);
    header.version = le_read_u32(in + 8);
    header.date1 = pak_date_decode(in + 12);
    header.date2 = pak_date_decode(in + 16);
    header.entry_count = static_cast<int32_t>(le_read_u32(in + 20));
    std::memcpy(header.reserved, in + 24, sizeof header.reserved);
    return header;
}

void pak_entry_header_encode(const PakEntryHeader& header, uint8_t out[PAK_ENTRY_HEADER_SIZE]) {
    std::memset(out, 0, PAK_ENTRY_HEADER_SIZE);
    le_write_u32(out, header.entry_size);
    le_write_u32(out + 4, header.unpacked_size);
    le_write_u32(out + 8, header.packed_size);
    le_write_u32(out + 12, header.flags);
    pak_date_encode(header.date, out + 16);
}

PakEntryHeader pak_entry_header_decode(const uint8_t in[PAK_ENTRY_HEADER_SIZE]) {
    PakEntryHeader header{};
    header.entry_size = le_read_u32(in);
    header.unpacked_size = le_read_u32(in + 4);
    header.packed_size = le_read_u32(in + 8);
    header.flags = le_read_u32(in + 12);
    header.date = pak_date_decode(in + 16);
    return header;
}

PakDate pak_date_from_time(int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm broken{};
    if (!gmtime_r(&t, &broken))
        return PakDate{0, 0, 0};
    return PakDate{static_cast<uint16_t>(broken.tm_year + 1900),
                   static_cast<uint8_t>(broken.tm_mon), static_cast<uint8_t>(broken.tm_mday)};
}

uint32_t pak_entry_method(uint32_t flags) {
    if (flags & PAK_FLAG_STORED)
        return PAK_FLAG_STORED;
    if (flags & PAK_FLAG_LZW)
        return PAK_FLAG_LZW;
    if (flags & PAK_FLAG_ZLIB)
        return PAK_FLAG_ZLIB;
    return 0;
}

const char* pak_method_name(uint32_t flags) {
    switch (pak_entry_method(flags)) {
    case PAK_FLAG_STORED:
        return "stored";
    case PAK_FLAG_LZW:
        return "lzw";
    case PAK_FLAG_ZLIB:
        return "zlib";
    default:
        return "unreadable";
    }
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
        // realloc moves large arrays by remapping pages, so long directories stay linear.
        const size_t grown = static_cast<size_t>(capacity) + 8;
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

static bool pak_seek(FILE* file, uint64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

static bool pak_read_exactly(FILE* file, void* out, size_t length) {
    return std::fread(out, 1, length, file) == length;
}

static uint64_t pak_measure_file(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

bool PakArchive::open(const char* file_name) {
    close();
    if (!file_name)
        return false;
    if (FILE* stream = std::fopen(file_name, "r+b"))
        return open_stream(stream, false, nullptr);
    if (FILE* stream = std::fopen(file_name, "rb"))
        return open_stream(stream, false, nullptr);
    // "x": create only when nothing is there, so an existing file that refused both reading
    // modes (write-only, say) is never truncated.
    FILE* stream = std::fopen(file_name, "w+bx");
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
    if (!file_name) {
        if (why)
            *why = "no file name";
        return false;
    }
    FILE* stream = std::fopen(file_name, "rb");
    if (!stream) {
        if (why)
            *why = std::strerror(errno);
        return false;
    }
    return open_stream(stream, false, why);
}

bool PakArchive::open_stream(FILE* stream, bool created, const char** why) {
    file = stream;
    entries = new (std::nothrow) PakEntryList();
    stop_reason = nullptr;
    entries_end = PAK_HEADER_SIZE;
    if (!entries) {
        close();
        return false;
    }
    if (created) {
        // A header that did not reach the disk would leave a file no later run can open.
        if (write_new_header())
            return true;
        close();
        return false;
    }
    size_on_open = pak_measure_file(file);
    if (!read_header(why) || !read_directory()) {
        close();
        return false;
    }
    return true;
}

bool PakArchive::write_new_header() {
    header = PakHeader{};
    std::memcpy(header.magic, PAK_MAGIC, sizeof header.magic);
    header.version = PAK_VERSION;
    header.entry_count = 0;
    const PakDate today = pak_date_from_time(std::time(nullptr));
    header.date1 = today;
    header.date2 = today;
    uint8_t bytes[PAK_HEADER_SIZE];
    pak_header_encode(header, bytes);
    size_on_open = PAK_HEADER_SIZE;
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes && std::fflush(file) == 0;
}

bool PakArchive::read_header(const char** why) {
    uint8_t bytes[PAK_HEADER_SIZE];
    if (!pak_seek(file, 0) || !pak_read_exactly(file, bytes, sizeof bytes)) {
        if (why)
            *why = "shorter than the 64-byte archive header";
        return false;
    }
    header = pak_header_decode(bytes);
    if (std::memcmp(header.magic, PAK_MAGIC, sizeof PAK_MAGIC) != 0) {
        if (why)
            *why = "not a Vessko archive (no \"[VESSKO]\" magic)";
        return false;
    }
    if (header.version != PAK_VERSION) {
        if (why)
            *why = "unsupported archive version";
        return false;
    }
    return true;
}

// Entries that do not fit the file end the directory there; the entries before them stay
// readable. This also bounds a huge entry_count by the file's size.
bool PakArchive::read_directory() {
    uint64_t offset = PAK_HEADER_SIZE;
    for (int32_t i = 0; i < header.entry_count; ++i) {
        uint32_t entry_size = 0;
        if (!read_directory_entry(offset, &entry_size))
            return stop_reason != nullptr; // false only when memory ran out
        offset += entry_size;
        entries_end = offset;
    }
    return true;
}

// Reads the entry at offset into the list. False when it does not fit the file (with
// stop_reason set) or memory runs out (stop_reason left null).
bool PakArchive::read_directory_entry(uint64_t offset, uint32_t* entry_size) {
    // The directory keeps 32-bit offsets: an entry that begins past them cannot be recorded.
    // One that begins below 4 GiB is read wherever it ends; its data offset is taken in 64 bits.
    if (offset > UINT32_MAX) {
        stop_reason = "entry begins past the 4 GiB that a directory offset can address";
        return false;
    }
    uint8_t bytes[PAK_ENTRY_HEADER_SIZE];
    if (offset + PAK_ENTRY_HEADER_SIZE > size_on_open || !pak_seek(file, offset) ||
        !pak_read_exactly(file, bytes, sizeof bytes)) {
        stop_reason = "entry header runs past the end of the file";
        return false;
    }
    const PakEntryHeader eh = pak_entry_header_decode(bytes);
    const uint64_t minimum = PAK_ENTRY_HEADER_SIZE + uint64_t{eh.packed_size} + PAK_MIN_NAMES_BLOCK;
    if (eh.entry_size < minimum) {
        stop_reason = "entry_size is smaller than its header, names and data";
        return false;
    }
    if (offset + eh.entry_size > size_on_open) {
        stop_reason = "entry runs past the end of the file";
        return false;
    }
    const uint32_t names_length = eh.entry_size - eh.packed_size - PAK_ENTRY_HEADER_SIZE;
    char* block = static_cast<char*>(std::malloc(names_length));
    if (!block)
        return false;
    if (!pak_read_exactly(file, block, names_length)) {
        std::free(block);
        stop_reason = "names block cannot be read";
        return false;
    }
    const char* name_end = static_cast<const char*>(std::memchr(block, 0, names_length));
    const char* extra_end = name_end ? static_cast<const char*>(std::memchr(
                                           name_end + 1, 0, names_length - (name_end + 1 - block)))
                                     : nullptr;
    if (!extra_end) {
        std::free(block);
        stop_reason = "names block lacks the NULs that end its two texts";
        return false;
    }
    PakEntry record{};
    record.name = strdup(block);
    record.extra = strdup(name_end + 1);
    std::free(block);
    record.packed_size = eh.packed_size;
    record.unpacked_size = eh.unpacked_size;
    record.offset = static_cast<uint32_t>(offset);
    record.date = eh.date;
    record.flags = eh.flags;
    if (!record.name || !record.extra || !entries->append(record)) {
        std::free(record.name);
        std::free(record.extra);
        return false;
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

static ByteBuffer pak_fail(const char** why, const char* reason) {
    if (why)
        *why = reason;
    return nullptr;
}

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
        return pak_fail(why, "out of memory");
    if (!pak_seek(file, data_offset) || !pak_read_exactly(file, bytes.get(), length))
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
        return nullptr;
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
        return pak_fail(why, "out of memory");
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
