#include "resources/resource_loader.h"

#include "pak/pak.h"
#include "platform/file_io.h"
#include "resources/jpeg.h"
#include "resources/targa.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

static void (*trace_listener)(const char* line) = nullptr; // tests only; null discards

void trace_set_listener(void (*listener)(const char* line)) {
    trace_listener = listener;
}

void trace_message(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (trace_listener)
        trace_listener(line);
}

// The archive's bytes for name, with the length from the same directory record; null when
// there is no archive or it cannot give them.
static ByteBuffer archive_load(const char* name, int32_t* length) {
    if (!pak_is_available())
        return nullptr;
    PakArchive& archive = pak_global_archive();
    const int index = archive.find(name);
    ByteBuffer bytes = archive.read_entry(index);
    if (bytes)
        *length = static_cast<int32_t>(archive.directory()->at(index)->unpacked_size);
    return bytes;
}

// The loose file fallback directory + name, opened for reading; null when missing,
// unreadable or its path would not fit the 1023 characters a path may have.
static FILE* loose_open(const char* name) {
    char path[1024];
    const int needed = std::snprintf(path, sizeof path, "%s%s", pak_fallback_directory(), name);
    return needed >= 0 && size_t(needed) < sizeof path ? std::fopen(path, "rb") : nullptr;
}

// The size of an open regular file, or -1 when it is not one or does not fit an int32_t.
static int64_t loose_file_size(FILE* file) {
    if (!file_is_regular(file))
        return -1;
    const int64_t size = file_size(file);
    if (size < 0 || size > INT32_MAX || !file_seek(file, 0))
        return -1;
    return size;
}

// The whole of an open file; null when it cannot be sized or reads short.
static ByteBuffer loose_file_read(FILE* file, int32_t* length) {
    const int64_t size = loose_file_size(file);
    if (size < 0)
        return nullptr;
    ByteBuffer bytes = byte_buffer_alloc(static_cast<size_t>(size));
    if (!bytes || std::fread(bytes.get(), 1, static_cast<size_t>(size), file) != size_t(size))
        return nullptr;
    *length = static_cast<int32_t>(size);
    return bytes;
}

// The loose file's bytes; null when it cannot be opened or read whole.
static ByteBuffer loose_load(const char* name, int32_t* length) {
    FILE* file = loose_open(name);
    if (!file) {
        trace_message("file_load() - %s not found on disk!", name);
        return nullptr;
    }
    ByteBuffer bytes = loose_file_read(file, length);
    std::fclose(file);
    return bytes;
}

ByteBuffer file_load(const char* name, int32_t* length) {
    if (ByteBuffer bytes = archive_load(name, length))
        return bytes;
    trace_message("file_load() - %s not found in archive, loading from %s", name,
                  pak_fallback_directory());
    return loose_load(name, length);
}

std::unique_ptr<RawImage> LoadTarga(const char* name) {
    trace_message("LoadTarga() - Loading targa image (%s)", name);
    int32_t length = 0;
    ByteBuffer bytes = file_load(name, &length);
    if (!bytes)
        return nullptr;
    return targa_decode(bytes.get(), static_cast<size_t>(length));
}

std::unique_ptr<RawImage> LoadJpeg(const char* name) {
    int32_t length = 0;
    ByteBuffer bytes = file_load(name, &length);
    if (!bytes)
        return nullptr;
    return jpeg_decode(bytes.get(), static_cast<size_t>(length));
}

static char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the four characters at text equal extension (lower case) with ASCII letters folded.
static bool extension_is(const char* text, const char* extension) {
    for (int i = 0; i < 4; ++i) {
        if (ascii_lower(text[i]) != extension[i])
            return false;
    }
    return true;
}

std::unique_ptr<RawImage> load_image(const char* name) {
    const size_t length = std::strlen(name);
    if (length <= 4)
        return nullptr;
    const char* extension = name + length - 4;
    if (extension_is(extension, ".jpg"))
        return LoadJpeg(name);
    if (extension_is(extension, ".tga"))
        return LoadTarga(name);
    return nullptr;
}

bool resource_exists(const char* name) {
    if (pak_is_available() && pak_global_archive().find(name) >= 0)
        return true;
    FILE* file = loose_open(name);
    if (file)
        std::fclose(file);
    return file != nullptr;
}
