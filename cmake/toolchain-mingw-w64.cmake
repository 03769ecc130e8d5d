# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, the POSIX-threads
# flavour (g++-mingw-w64-x86-64-posix): its libstdc++ has std::thread and std::mutex, which the
# win32 flavour lacks.
#
#   cmake --preset windows     (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake)
#
# The prefix of the cross-built libraries is TARNHOLM_DEPS_PREFIX; left empty, the first
# configure asks scripts/build-deps windows for it.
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
# Without a prefix given, scripts/build-deps finds the cached one (or makes it, once) and names
# it on its last line; the cache keeps the answer for later runs and try_compile projects.
# scripts/build-deps itself builds the libraries with this file, and says so.
if(NOT TARNHOLM_DEPS_PREFIX AND NOT DEFINED ENV{TARNHOLM_BUILDING_DEPS})
    get_filename_component(tarnholm_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    execute_process(COMMAND "${tarnholm_source_dir}/scripts/build-deps" windows
                    OUTPUT_VARIABLE tarnholm_deps_output RESULT_VARIABLE tarnholm_deps_result)
    if(NOT tarnholm_deps_result EQUAL 0)
        message(FATAL_ERROR "scripts/build-deps windows failed (${tarnholm_deps_result})")
    endif()
    string(STRIP "${tarnholm_deps_output}" tarnholm_deps_output)
    string(REGEX REPLACE ".*\n" "" tarnholm_deps_output "${tarnholm_deps_output}")
    set(TARNHOLM_DEPS_PREFIX "${tarnholm_deps_output}" CACHE PATH
        "Prefix of the libraries cross-built by scripts/build-deps windows" FORCE)
endif()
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
