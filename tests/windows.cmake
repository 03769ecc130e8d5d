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
  LargeBlock.IsAlignedToAHugePage
  "Windows gives huge pages only to privileged processes, so large blocks are ordinary heap blocks"
  StartupTest.LoadsTheStartUpResourcesInOrder
  "Windows tells no program which files another handle opens (its change notices report
   writes, and last access only where the volume keeps it, which Wine does not), so the order
   of start-up's loads is watched on Linux"
  CommandLineTest.AFolderThatCannotBeEnteredIsRefused
  "Windows has no right to enter a folder apart from the right to list it"
  CommandLineTest.ANamedPipeIsRefused
  "Windows keeps its named pipes in a namespace of their own (\\\\.\\pipe\\), never in a folder"
  PakArchiveBarred.FolderWhereTheArchiveCannotBeCreatedFails
  "a folder where no file may be created: Windows says so in the folder's access list, which
   Wine does not enforce (every program runs as the one Unix user who started Wine, here root)"
  BadInputTest.FolderWhereTheArchiveCannotBeCreatedShowsTheErrorBox
  "the same folder, for the whole viewer"
  CommandLineTest.CaptureVideoFilesAreCheckedFirst
  "videos are made by the Linux build, with FFmpeg: on Windows --capture is refused before its
   file is looked at (windows_capture_refusal_test)"
  CommandLineTest.CaptureFilesThatCannotBeWrittenOrReadAreRefused
  "videos are made by the Linux build: on Windows --capture is refused whatever its files
   (windows_capture_refusal_test)"
  VskTest.PackWritesThroughALinkAndKeepsTheMode
  "a file's mode and a symbolic link made by any user are POSIX's: Windows keeps permissions
   in access lists and makes symbolic links only with a privilege"
  MakeRuns.LinksAndSpecialFilesGiveOneLineStatusOneAndNoArchive
  "symbolic links, which libstdc++ neither makes nor follows on Windows (and Wine makes none),
   a named pipe among the photographs, and a file name with control characters, which Windows
   does not allow"
  MakeRuns.LinksInsideTheFolderAreFine
  "symbolic links (as above)"
  MakeOutput.ThroughALinkWithItsModeKept
  "a symbolic link (as above) and a file's mode, which on Windows is an access list"
  MakeRunsBarred.AFolderNoArchiveCanBeWrittenInIsNamed
  "a folder where no file may be created: its access list, which Wine does not enforce"
  MakeMemory.*
  "a memory limit for one process: on Windows a job object's, which Wine accepts but does not
   enforce (400 MB were granted under a limit of 100 MB)"
  tools_file_bytes_links_test
  "what a replacing write does with symbolic links, file modes, named pipes, a file size limit
   and a folder nobody may write in: libstdc++ makes and follows no symbolic links on Windows
   (nor does Wine make any), a Windows file has attributes and an access list instead of a mode,
   named pipes live in a namespace of their own, no per-process file size limit exists, and
   Wine does not enforce access lists (the null device, a file that is no regular one, is
   refused in tools_file_bytes_test on both systems)"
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
tarnholm_test_path(tarnholm_sample_folder ${TARNHOLM_NATIVE_BUILD}/report/sample)
tarnholm_test_path(tarnholm_dejavu_dir ${TARNHOLM_DEJAVU_DIR})

set(tarnholm_test_support_folders windows)
include(${CMAKE_CURRENT_LIST_DIR}/suite.cmake)
# What only the Windows build has.
add_subdirectory(windows)
