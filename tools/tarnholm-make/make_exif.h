// The EXIF orientation of a photograph: how its stored pixels must be turned to stand upright.
// A leaf that takes the file's bytes, checks every length before it reads and never fails:
// a file without a readable orientation is upright.
#pragma once

#include <cstddef>
#include <cstdint>

// The orientation tag (1-8) of a JPEG's APP1 EXIF segment or a PNG's eXIf chunk; 1 when the
// file has none, or one out of range or cut short.
int exif_orientation(const uint8_t* bytes, size_t length);
