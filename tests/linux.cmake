# The tests of the Linux build: the whole suite, with Debian's GoogleTest, run as they are.
# Included from tests/CMakeLists.txt.
find_package(GTest REQUIRED)

# tarnholm_test_path(<var> <path>): a path of the build machine as the test programs name it.
function(tarnholm_test_path var path)
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
# The sample report this build writes.
set(tarnholm_sample_report ${CMAKE_BINARY_DIR}/report/data.vsk)
set(tarnholm_sample_folder ${CMAKE_BINARY_DIR}/report/sample)
set(tarnholm_dejavu_dir ${TARNHOLM_DEJAVU_DIR})

set(tarnholm_left_out_programs "")
set(tarnholm_left_out_folders "")
set(tarnholm_test_support_folders posix dialog_manager)
include(${CMAKE_CURRENT_LIST_DIR}/suite.cmake)
