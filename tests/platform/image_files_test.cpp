// Image files: a PNG that is written again replaces the old one whole or not at all.
#include "platform/platform.h"
#include "raster/gdi.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

Surface filled(int width, int height, uint32_t pixel) {
    Surface surface;
    createSurface(surface, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.pixels[size_t(y) * size_t(width) + size_t(x)] = pixel;
    return surface;
}

ino_t inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(ImageFiles, APngWrittenAgainIsANewFileRenamedOverTheOld) {
    // A second name for the old file sees its bytes as they were: an in-place write would
    // change them, and a kill in the middle would leave a truncated PNG under both names.
    TempDir dir;
    const std::string frame = dir.path + "/frame.png", old = dir.path + "/old.png";
    ASSERT_TRUE(writePng(frame, filled(64, 48, 0x112233)));
    const std::string before = dir.read("frame.png");
    ASSERT_EQ(link(frame.c_str(), old.c_str()), 0);

    ASSERT_TRUE(writePng(frame, filled(640, 480, 0x445566)));
    EXPECT_EQ(dir.read("old.png"), before);
    EXPECT_NE(inode(frame), inode(old));
    Surface back;
    ASSERT_TRUE(readPng(frame, back));
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.pixels[0] & 0xFFFFFF, 0x445566u);
}

TEST(ImageFiles, AWriteThatFailsHalfWayLeavesTheOldPngWhole) {
    // The disk "fills" after 1000 bytes (a file size limit in a child process): the new
    // picture cannot be written, and the good one stays, with no partial file beside it.
    TempDir dir;
    const std::string frame = dir.path + "/frame.png";
    ASSERT_TRUE(writePng(frame, filled(8, 8, 0x112233)));
    const std::string before = dir.read("frame.png");
    Surface noise;
    createSurface(noise, 256, 256);
    uint32_t seed = 1;
    for (size_t i = 0; i < 256 * 256; ++i)
        noise.pixels[i] = (seed = seed * 1664525u + 1013904223u) >> 8;

    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(writePng(frame, noise) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write reports its failure";
    EXPECT_EQ(dir.read("frame.png"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}
