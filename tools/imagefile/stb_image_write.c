// The PNG writer's implementation where no compiled stb library is at hand (Debian ships one
// for Linux only): the one piece used, compiled from the header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
