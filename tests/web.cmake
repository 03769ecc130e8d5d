# What the tests are in the browser build (emscripten), included from tests/CMakeLists.txt:
# - the blend tests, compiled to WebAssembly and run under node (the cross-compiling emulator):
#   the WebAssembly SIMD blends (render/blend_wasm.cpp) against the scalar reference, byte for
#   byte;
# - the viewer's web page in headless Chromium (tests/web), compared with what the native
#   build's e2e_expect composes from the archive (archives crafted with the native vsk).
# The rest of the suite runs in the native builds: the code is the same.

# GoogleTest from Debian's sources, built with emscripten like the code it tests.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_executable(render_blend_test render/blend_test.cpp)
target_link_libraries(render_blend_test PRIVATE tarnholm_render GTest::gtest_main)
# WebAssembly memory has no pages to protect, so the test that rows touch nothing outside
# themselves cannot fault there; the native builds run it.
gtest_discover_tests(render_blend_test DISCOVERY_MODE PRE_TEST
                     TEST_FILTER "-BlendVector.RowsTouchNothingOutsideThemselves"
                     PROPERTIES TIMEOUT 300)

# The browser tests: puppeteer-core from npm (tests/web/package.json and its lock file) in the
# build folder, installed once by the setup test; each scenario starts its own http.server
# and Chromium, one at a time.
set(web_node ${CMAKE_BINARY_DIR}/web-test-node)
set(web_shots ${CMAKE_BINARY_DIR}/web-shots)
set(e2e_expect ${TARNHOLM_NATIVE_BUILD}/tests/e2e/e2e_expect)
add_test(NAME web_node_packages
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/install_packages.sh ${web_node})
set_tests_properties(web_node_packages PROPERTIES FIXTURES_SETUP web_node TIMEOUT 600)
set(web_scenarios walk touch fullscreen dialogs tour archives opening offline)
foreach(scenario ${web_scenarios})
  add_test(NAME web_${scenario}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/run.sh ${scenario} ${CMAKE_BINARY_DIR}/site
                   ${e2e_expect} ${web_node} ${web_shots})
  set_tests_properties(web_${scenario} PROPERTIES
    FIXTURES_REQUIRED web_node RESOURCE_LOCK chromium SKIP_RETURN_CODE 77 LABELS web
    TIMEOUT 300)
endforeach()
