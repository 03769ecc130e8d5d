# What the Linux build (the native one) builds beside the viewer. Every system file sets:
#   TARNHOLM_PLATFORM_FOLDERS  the folders of platform/ it takes beside the common files
#   TARNHOLM_TOOLS             the folders of tools/ it builds
#   TARNHOLM_SYSTEM_FOLDERS    what only this system builds: its packaging, its page
#   TARNHOLM_TEST_RULES        the tests' file for this system: GoogleTest, the runner, and
#                              which tests are built
# and where they apply, TARNHOLM_BUILD_STB: no compiled stb library is at hand, and
# TARNHOLM_MAKES_SAMPLE: the build runs the sample report's generator and writes the sample
# report (only the Linux build does; the others take its report).
set(TARNHOLM_PLATFORM_FOLDERS posix dialog_manager linux ffmpeg)
set(TARNHOLM_TOOLS file_bytes imagefile pak_writer xm draw vsk tarnholm-make sample-report winres)
set(TARNHOLM_SYSTEM_FOLDERS packaging/desktop packaging/debian)
set(TARNHOLM_TEST_RULES ${PROJECT_SOURCE_DIR}/tests/linux.cmake)
set(TARNHOLM_MAKES_SAMPLE ON)
