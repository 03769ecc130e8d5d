// The pieces of stb the tools use, where no compiled stb library is at hand (Debian ships one
// for Linux only): PNG writing, picture reading and resizing, compiled from the headers with
// their default settings, as Debian compiles them.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
