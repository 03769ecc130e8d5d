# Compile and link options of the browser build (emscripten), for every target.
#
# - C++ exceptions everywhere: ptc::DynamicError is the graphics layer's error path, and the
#   libraries in the dependency prefix are built with them too.
# - SSE2's intrinsics compile to WebAssembly SIMD (emscripten's emmintrin.h), so the SSE2
#   blends are the browser's vector blends; -msse2 defines __SSE2__, which picks them.
# - The heap grows as the gallery's pictures need it.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
