// The Windows build makes no video files: --capture is refused before any work, in one line that
// says which build makes them, and nothing is created.
#include "app/capture.h"
#include "app/command_line.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CaptureOnWindows, IsRefusedWithTheBuildThatMakesVideos) {
    TempDir dir(true);
    const StartPlan plan = cmdline_decide({"--capture", "party.mp4", "--tour=2"}, "",
                                          [](const std::string&) { return PathKind::Missing; });
    ASSERT_EQ(plan.action, StartAction::Capture);
    CaptureRequest request = plan.capture;
    std::string refusal;
    EXPECT_FALSE(capture_prepare(&request, &refusal));
    EXPECT_EQ(refusal, "--capture makes video files in the Linux build only (with FFmpeg's "
                       "libraries); this build shows the report and its tour, but makes no video");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
