# The fuzz entry points and the libraries each one links, for the fuzzers (fuzz/CMakeLists.txt)
# and for the tests that replay their inputs (tests/robustness/CMakeLists.txt).
set(tarnholm_fuzz_targets pak lzw targa jpeg navigation)
set(tarnholm_fuzz_pak_libs tarnholm_resources tarnholm_pak)
set(tarnholm_fuzz_lzw_libs tarnholm_pakwriter tarnholm_pak)
set(tarnholm_fuzz_targa_libs tarnholm_resources tarnholm_pak)
set(tarnholm_fuzz_jpeg_libs tarnholm_resources)
set(tarnholm_fuzz_navigation_libs tarnholm_app tarnholm_imagefile)
