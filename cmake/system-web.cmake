# What the browser build (emscripten, cmake/toolchain-emscripten.cmake) builds, and the compile
# and link options of every target (the settings are named in cmake/system-linux.cmake). The
# tools run on the build machine, not in a browser; the native build makes the sample report
# and the icon the page serves.
set(TARNHOLM_PLATFORM_FOLDERS posix dialog_manager web no_ffmpeg)
set(TARNHOLM_TOOLS "")
# The page that hosts the viewer, and its benchmark.
set(TARNHOLM_SYSTEM_FOLDERS web bench/web)
set(TARNHOLM_TEST_RULES ${PROJECT_SOURCE_DIR}/tests/web.cmake)

# - C++ exceptions everywhere: ptc::DynamicError is the graphics layer's error path, and the
#   libraries in the dependency prefix are built with them too.
# - WebAssembly SIMD (-msimd128), which the blends of render/blend_wasm.cpp are written for.
# - The heap grows as the gallery's pictures need it.
add_compile_options(-fexceptions -msimd128 -mbulk-memory)
add_link_options(-fexceptions -mbulk-memory -sALLOW_MEMORY_GROWTH=1)
