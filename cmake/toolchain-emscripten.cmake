# Cross-compiles for the browser with Debian's emscripten, against the prefix that
# scripts/build-deps web made:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake \
#         -DTARNHOLM_DEPS_PREFIX=$(scripts/build-deps web | tail -1) ...
#
# It is Debian's own toolchain file (what emcmake passes) with three changes:
# - emcc, em++ and em-config run with the prefix's emscripten configuration
#   (share/emscripten/config), whose cache is writable and holds the sysroot, and which gives
#   the JavaScript optimiser the node modules path it needs; no environment variable is needed.
# - Libraries, headers, CMake packages and pkg-config files are looked up in the prefix as well
#   as in the emscripten sysroot.
# - Test programs run under node with --no-experimental-fetch: node 20's fetch makes emscripten
#   3.1.6's output try to fetch its .wasm file instead of reading it.

set(TARNHOLM_DEPS_PREFIX "" CACHE PATH "Prefix of the libraries cross-built by scripts/build-deps web")
if(NOT TARNHOLM_DEPS_PREFIX)
    message(FATAL_ERROR "Set TARNHOLM_DEPS_PREFIX to the prefix scripts/build-deps web prints")
endif()
# try_compile projects re-read this file without the cache; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNHOLM_DEPS_PREFIX)

set(TARNHOLM_EM_CONFIG "${TARNHOLM_DEPS_PREFIX}/share/emscripten/config")
if(NOT EXISTS "${TARNHOLM_EM_CONFIG}")
    message(FATAL_ERROR "${TARNHOLM_DEPS_PREFIX} has no emscripten configuration: is it a web prefix?")
endif()
# For em-config, which the included file runs to find the sysroot...
set(ENV{EM_CONFIG} "${TARNHOLM_EM_CONFIG}")
# ...and for every compile and link the build runs later.
set(CMAKE_C_COMPILER_LAUNCHER env EM_CONFIG=${TARNHOLM_EM_CONFIG})
set(CMAKE_CXX_COMPILER_LAUNCHER env EM_CONFIG=${TARNHOLM_EM_CONFIG})
set(CMAKE_C_LINKER_LAUNCHER env EM_CONFIG=${TARNHOLM_EM_CONFIG})
set(CMAKE_CXX_LINKER_LAUNCHER env EM_CONFIG=${TARNHOLM_EM_CONFIG})

set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch CACHE STRING "Runs the programs the build makes")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The prefix goes first: the emscripten sysroot has an SDL2 CMake package of its own, which
# would link emscripten's SDL2 port (downloaded at build time) instead of the prefix's SDL2.
list(PREPEND CMAKE_FIND_ROOT_PATH "${TARNHOLM_DEPS_PREFIX}")
# pkg-config must not fall back to the build machine's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNHOLM_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
