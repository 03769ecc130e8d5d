# What the Windows build (mingw-w64, cmake/toolchain-mingw-w64.cmake) sets for every target:
# static linking, so that the programs import nothing but the system's own DLLs; SDL2 without
# its WinMain, which the C runtime's main already gives way to; zlib's static library; and
# resource scripts for windres.
enable_language(RC)
add_link_options(-static)
add_compile_definitions(SDL_MAIN_HANDLED)
set(ZLIB_USE_STATIC_LIBS ON)

# GCC cannot align the stack beyond 16 bytes on Windows, so a 32-byte AVX2 value it spills
# there may be misaligned; the assembler then writes every aligned vector move as an unaligned
# one, which costs nothing on processors that have AVX2.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# The Linux build of the same checkout: it writes the sample report (its generator runs on
# Linux only) that the zip and the tests take, and has the tools the Windows tests compare
# against.
set(TARNHOLM_NATIVE_BUILD "${PROJECT_SOURCE_DIR}/build/default" CACHE PATH
    "The Linux build whose sample report, vsk and e2e_expect the Windows build uses")
