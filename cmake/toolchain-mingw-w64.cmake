# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, the POSIX-threads
# flavour (g++-mingw-w64-x86-64-posix): its libstdc++ has std::thread and std::mutex, which the
# win32 flavour lacks.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
#         -DTARNHOLM_DEPS_PREFIX=$(scripts/build-deps windows | tail -1) ...
#
# Libraries, headers and CMake packages are looked up only in the mingw sysroot
# (/usr/x86_64-w64-mingw32: the Windows API and Debian's libz-mingw-w64-dev) and in the
# prefix of cross-built libraries; programs (nasm, pkg-config) come from the host.
#
# Tests can run under Wine by setting CMAKE_CROSSCOMPILING_EMULATOR=wine (with a WINEPREFIX of
# their own); that choice belongs to the project's presets, not to this file.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNHOLM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNHOLM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNHOLM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNHOLM_MINGW_TRIPLET}-windres)

set(TARNHOLM_DEPS_PREFIX "" CACHE PATH "Prefix of the libraries cross-built by scripts/build-deps windows")
# try_compile projects re-read this file without the cache; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNHOLM_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNHOLM_MINGW_TRIPLET})
set(TARNHOLM_PKG_CONFIG_LIBDIR /usr/${TARNHOLM_MINGW_TRIPLET}/lib/pkgconfig)
if(TARNHOLM_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${TARNHOLM_DEPS_PREFIX}")
    set(TARNHOLM_PKG_CONFIG_LIBDIR "${TARNHOLM_DEPS_PREFIX}/lib/pkgconfig:${TARNHOLM_PKG_CONFIG_LIBDIR}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not fall back to the build machine's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNHOLM_PKG_CONFIG_LIBDIR}")
set(ENV{PKG_CONFIG_PATH} "")
