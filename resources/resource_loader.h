// Fetching a resource's bytes by name (the archive first, then the fallback directory) and
// decoding image resources by their extension with the decoders, which only take bytes.
#pragma once

#include "pak/byte_buffer.h"
#include "resources/raw_image.h"

#include <cstdint>
#include <memory>

// The resource's bytes, or null when neither the archive nor the directory holds it.
// *length is set on success and left untouched on failure.
ByteBuffer file_load(const char* name, int32_t* length);
// Whether file_load would find the resource (the archive's directory, else a loose file that
// opens), without reading its bytes.
bool resource_exists(const char* name);

// Fetches the named resource and decodes it as Targa; null when missing, too short or another
// depth. Caller owns the image.
std::unique_ptr<RawImage> LoadTarga(const char* name);
// Fetches the named resource and decodes it as JPEG; null when missing or undecodable (the
// library's message for a damaged file is written to standard error). Caller owns the image.
std::unique_ptr<RawImage> LoadJpeg(const char* name);
// Decodes a ".jpg" or ".tga" resource (letter case ignored); null for any other name or
// when the decoder fails. Caller owns the image.
std::unique_ptr<RawImage> load_image(const char* name);

// Formats one diagnostic line and discards it (lines longer than 2047 characters are cut).
void trace_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lets a test see each formatted line before it is discarded; null (the default) stops it.
void trace_set_listener(void (*listener)(const char* line));
