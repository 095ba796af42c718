// The headless input script, through the program that reads it: a demo scene, one scripted
// action, the frames shown until the saver notices it.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Plays a demo file headless on a 64 x 64 screen with ACTION at frame 3 and at most 10 frames;
// returns the frames shown.
int framesShown(const std::string& action) {
    TempDir dir;
    dir.write("win/qz!saver.inf", dir.path + "/scenes/\r\n");
    std::filesystem::create_directories(dir.path + "/scenes");
    std::filesystem::copy_file(std::string(QZ_TEST_DATA) + "/saver/cube.qzl",
                               dir.path + "/scenes/DEMO.QZL");
    std::filesystem::create_directories(dir.path + "/cwd");
    std::filesystem::create_directories(dir.path + "/capture");
    const std::string script = dir.write("script.txt", "at 3 " + action + "\n");
    const std::string command = "cd '" + dir.path + "/cwd' && env QZSAVER_DISPLAY=headless" +
                                " QZSAVER_SCREEN=64x64 QZSAVER_WINDIR='" + dir.path + "/win'" +
                                " QZSAVER_SCRIPT='" + script + "' QZSAVER_CAPTURE='" + dir.path +
                                "/capture' QZSAVER_MAX_FRAMES=10 '" + QZ_BINARY_DIR +
                                "/qzsaver' /s >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << action;
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path + "/capture")) {
        (void)entry;
        ++frames;
    }
    return frames;
}

} // namespace

// The saver parks the pointer in the bottom-right corner. A step of any size saturates at the
// screen's edge: towards the corner the pointer cannot move, so nothing happens and the demo
// runs on; away from it the pointer moves and the demo ends.
TEST(HeadlessScript, MoveStepsOfAnySizeStopAtTheScreenEdge) {
    const struct {
        const char* action;
        int frames;
    } cases[] = {
        {"move -1 0", 3},
        {"move 2147483647 0", 10},
        {"move 0 2147483647", 10},
        {"move 2147483647 2147483647", 10},
        {"move 99999999999999999999 1", 10},
        {"move -99999999999999999999 0", 3},
        {"move -2147483648 -2147483648", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framesShown(c.action), c.frames) << c.action;
}

TEST(HeadlessScript, WhatIsNotAScriptFileIsRefusedAtOnceSayingWhatItIs) {
    // A FIFO would block the run for ever, /dev/zero would fill the memory: each gets a line
    // on standard error and the run goes on without a script, ending at its frame limit.
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.write("huge.txt", std::string((16 << 20) + 1, '#'));
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "script: " + fifo + " is a FIFO, not a file\n"},
        {"/dev/zero", "script: /dev/zero is a device, not a file\n"},
        {dir.path, "script: " + dir.path + " is a directory, not a file\n"},
        {huge, "script: " + huge + " is larger than 16 MiB, too large for a script\n"},
    };
    for (const auto& [script, said] : cases) {
        SCOPED_TRACE(script);
        const std::string command =
            "cd '" + dir.path + "' && timeout 20 env " +
            "QZSAVER_DISPLAY=headless QZSAVER_SCREEN=64x64 QZSAVER_WINDIR=. " + "QZSAVER_SCRIPT='" +
            script + "' QZSAVER_MAX_FRAMES=3 '" + QZ_BINARY_DIR + "/qzsaver' --folder '" +
            QZ_TEST_DATA + "/saver/' /s 2>&1 >/dev/null </dev/null | grep '^script:'" +
            " > said.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(dir.read("said.txt"), said);
    }
}
