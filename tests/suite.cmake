# The GoogleTest suite of the Linux and Windows builds, included at the end of their tests'
# file, which sets before:
#   tarnholm_test_path()             how a test program names a path of the build machine
#   tarnholm_sample_report           the sample report, as the test programs name it
#   tarnholm_sample_folder           the folder it is made from, as they name it
#   tarnholm_dejavu_dir              the DejaVu fonts, as they name the folder
#   tarnholm_test_support_folders    the folders of tests/support/ with this system's helpers
#   tarnholm_left_out_folders        test folders this build does not make
#   tarnholm_left_out_programs       test programs it declares but never builds or runs
include(GoogleTest)

# Shared by every test program: temporary folders, the headless drivers, the scripted dialog
# and recording music backends, and the writers of fixture files.
add_library(tarnholm_testsupport STATIC support/recording_fmod.cpp support/scripted_dialogs.cpp
                                        support/test_support.cpp)
target_include_directories(tarnholm_testsupport PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tarnholm_testsupport PUBLIC GTest::gtest tarnholm_platform tarnholm_imagefile
                                                  tarnholm_pakwriter tarnholm_xmwriter)
foreach(folder ${tarnholm_test_support_folders})
  add_subdirectory(support/${folder})
endforeach()

# tarnholm_add_gtest(<name> SOURCES <files...> LIBS <libraries...>). A program this build
# leaves out is still declared, so that settings made on it hold, but never built or run.
function(tarnholm_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(name IN_LIST tarnholm_left_out_programs)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarnholm_testsupport GTest::gtest_main
                                        GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 300)
endfunction()

# tarnholm_add_folder_tests(<library>): one test program per *_test.cpp of the calling folder,
# named <folder>_<file> (tests/pak/lzw_test.cpp -> pak_lzw_test) and linked with library.
function(tarnholm_add_folder_tests library)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    tarnholm_add_gtest(${folder}_${stem} SOURCES ${src} LIBS ${library})
  endforeach()
endfunction()

set(tarnholm_test_folders
    platform pak resources render sections app
    tools/file_bytes tools/pak_writer tools/vsk tools/xm tools/sample-report tools/tarnholm-make
    e2e robustness)
foreach(folder ${tarnholm_test_folders})
  if(NOT folder IN_LIST tarnholm_left_out_folders)
    add_subdirectory(${folder})
  endif()
endforeach()
