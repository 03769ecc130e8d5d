# What the Windows build (mingw-w64, cmake/toolchain-mingw-w64.cmake) builds (the settings are
# named in cmake/system-linux.cmake): the viewer, vsk and tarnholm-make, which typesets with
# the cross-built FreeType. The sample report's generator is a tool of the build machine
# (its library is built for the tests): the zip takes the Linux build's sample report.
set(TARNHOLM_PLATFORM_FOLDERS windows no_ffmpeg)
set(TARNHOLM_TOOLS file_bytes imagefile pak_writer xm draw vsk tarnholm-make sample-report winres)
# Debian ships stb's compiled part for Linux only: tools/imagefile compiles the pieces used.
set(TARNHOLM_BUILD_STB ON)
# The program's resources and the zip.
set(TARNHOLM_SYSTEM_FOLDERS packaging/windows)
set(TARNHOLM_TEST_RULES ${PROJECT_SOURCE_DIR}/tests/windows.cmake)

# For every target: static linking, so that the programs import nothing but the system's own
# DLLs; SDL2 without its WinMain, which the C runtime's main already gives way to; zlib's
# static library; and resource scripts for windres.
enable_language(RC)
add_link_options(-static)
add_compile_definitions(SDL_MAIN_HANDLED)
set(ZLIB_USE_STATIC_LIBS ON)

# GCC cannot align the stack beyond 16 bytes on Windows, so a 32-byte AVX2 value it spills
# there may be misaligned; the assembler then writes every aligned vector move as an unaligned
# one, which costs nothing on processors that have AVX2.
add_compile_options(-Wa,-muse-unaligned-vector-move)

