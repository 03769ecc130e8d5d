// The PNG writer's implementation for the Windows build: Debian ships stb's compiled part for
// Linux only, so this build compiles the one piece it uses from the header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
