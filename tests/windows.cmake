# The tests of the Windows build: the same test programs, built for Windows and run under Wine
# through scripts/wine-run (one process per test case, as on Linux), in the build folder's own
# Wine session with SDL's dummy drivers. Included from tests/CMakeLists.txt; the suite itself
# is tests/suite.cmake.

# GoogleTest from Debian's sources, built with the Windows compilers.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR})

# What the Windows build leaves out, each with its reason: a folder of tests (ending in /), a
# test program by its name, one test case (or a suite, with *) by its GoogleTest name. (No
# semicolons in the reasons: CMake would split them.)
set(tarnholm_windows_left_out
  e2e/
  "the end-to-end tools compose frames and drive X windows on Linux, and the Windows end-to-end
   tests (below) use them from the Linux build"
  tools/sample-report/
  "the sample report's generator is a tool of the build machine: the Windows build takes the
   Linux build's report"
  tools/tarnholm-make/
  "the report tool tarnholm-make is built for Linux only: FreeType is not among the
   cross-built libraries"
  platform_dialogs_test
  "the portable dialog manager and its FLTK backend: Windows runs the system's dialogs, which
   windows_dialog_resources_test lists against the templates"
  platform_dialogs_no_display_test
  "FLTK's dialogs without an X display"
  platform_allocator_test
  "glibc's allocator settings, which with the Windows C runtime they do nothing"
  MusicLayer.TheDeviceOutputsWhatPlays
  "SDL's disk audio driver on Windows keeps its file open to no other reader while it plays,
   so the test cannot watch it grow (the Windows end-to-end test reads it from Linux)"
  Fuzz*.Regressions
  "no input has made a fuzzer fail yet, so these report themselves skipped, which fails the
   Windows pass (they replay the regression inputs on Linux once there are any)"
  PakArchiveAsNobody.*
  "file modes read by the user nobody: Windows has no such user, and Wine runs every program as
   the one Unix user who started it"
  LargeBlock.IsAlignedToAHugePage
  "Windows gives huge pages only to privileged processes, so large blocks are ordinary heap blocks"
  # Not yet ported: these programs use POSIX calls for their fixtures.
  app_command_line_test "fixtures made with mkfifo, chmod and the user nobody"
  app_startup_test "watches the files start-up opens with inotify"
  tools_vsk_test "runs vsk with fork and exec"
  tools_file_bytes_links_test "symbolic links, file modes, mkfifo, a file size limit and the user
   nobody"
  robustness_picture_limits_test "guard pages made with mmap and mprotect"
  robustness_bad_input_test "folders nobody may read, with chmod and the user nobody"
  robustness_fuzz_pak "the fuzz entry point maps its input with mmap"
  robustness_fuzz_targa "the fuzz entry point makes its folder with mkdtemp"
  robustness_fuzz_navigation "the fuzz entry point makes its folder with mkdtemp"
)

# Splits the list into programs and test cases, and writes the cases as a GoogleTest filter
# for scripts/wine-run.
set(tarnholm_left_out_programs "")
set(tarnholm_left_out_folders "")
set(left_out_cases "")
list(LENGTH tarnholm_windows_left_out count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET tarnholm_windows_left_out ${i} name)
  if(name MATCHES "/$")
    string(REGEX REPLACE "/$" "" name ${name})
    list(APPEND tarnholm_left_out_folders ${name})
  elseif(name MATCHES "\\.")
    list(APPEND left_out_cases ${name})
  else()
    list(APPEND tarnholm_left_out_programs ${name})
  endif()
endforeach()
string(REPLACE ";" ":" left_out_filter "${left_out_cases}")
file(WRITE ${CMAKE_BINARY_DIR}/tests/left-out.filter "-${left_out_filter}")

# tarnholm_test_path(<var> <path>): a path of the build machine as a program under Wine names
# it (Wine's drive Z: is the build machine's root), for paths compiled into the tests.
function(tarnholm_test_path var path)
  set(${var} "Z:${path}" PARENT_SCOPE)
endfunction()

# The sample report comes from the Linux build.
tarnholm_test_path(tarnholm_sample_report ${TARNHOLM_NATIVE_BUILD}/report/data.vsk)

set(tarnholm_test_support_folders windows)
include(${CMAKE_CURRENT_LIST_DIR}/suite.cmake)
# What only the Windows build has.
add_subdirectory(windows)
