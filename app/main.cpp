#include "app/winmain.h"
#include "platform/allocator.h"

int main() {
    allocator_reuse_freed_blocks();
    return WinMain(nullptr, nullptr, nullptr, 0);
}
