// File services: names without regard to case, directory search, WIN.INI, atomic writes.
#include "platform/platform.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

TEST(Files, MatchesNamesWithoutRegardToCase) {
    TempDir dir;
    dir.write("Scenes/House.QZL", "BEGIN\r\n");
    EXPECT_TRUE(fileExists(dir.path + "/scenes/house.qzl"));
    EXPECT_EQ(resolvePath(dir.path + "/SCENES/HOUSE.qzl"), dir.path + "/Scenes/House.QZL");
    EXPECT_EQ(fileLength(dir.path + "/scenes/HOUSE.QZL"), 7);
    EXPECT_EQ(readFile(dir.path + "/SCENES/house.QZL").value(), "BEGIN\r\n");
    EXPECT_FALSE(fileExists(dir.path + "/scenes"));
    EXPECT_TRUE(fileExists(dir.path + "/scenes", true));
    EXPECT_FALSE(readFile(dir.path + "/missing").has_value());
}

TEST(Files, SearchFindsFilesAndFoldersSortedWithoutHiddenOnes) {
    TempDir dir;
    for (const char* name : {"b.qzl", "A.QZL", "c.Qzl", ".hidden.qzl", "notes.txt", "NEW1.QZL"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path + "/OLD.QZL");
    EXPECT_EQ(findFiles(dir.path + "/*.QZL"),
              (std::vector<std::string>{"A.QZL", "NEW1.QZL", "OLD.QZL", "b.qzl", "c.Qzl"}));
    EXPECT_EQ(findFiles(dir.path + "/new*.QZL"), (std::vector<std::string>{"NEW1.QZL"}));
    EXPECT_TRUE(findFiles(dir.path + "/nothere/*.QZL").empty());
}

TEST(Files, WriteProfileStringKeepsTheRestOfTheFile) {
    TempDir dir;
    ScopedEnv env("QZSAVER_WINDIR", dir.path);
    dir.write("win.ini", "[windows]\r\nload=\r\n[qorvel-show]\r\nDemoString=old\r\nother=1\r\n"
                         "\r\n[fonts]\r\nA=B\r\n");
    ASSERT_TRUE(writeProfileString("Qorvel-Show", "DEMOSTRING", "/home/me/3d/"));
    EXPECT_EQ(dir.read("win.ini"), "[windows]\r\nload=\r\n[qorvel-show]\r\n"
                                   "DEMOSTRING=/home/me/3d/\r\nother=1\r\n\r\n[fonts]\r\nA=B\r\n");
    TempDir fresh;
    ScopedEnv env2("QZSAVER_WINDIR", fresh.path);
    ASSERT_TRUE(writeProfileString("Qorvel-Show", "DEMOSTRING", "/x/"));
    EXPECT_EQ(fresh.read("win.ini"), "[Qorvel-Show]\r\nDEMOSTRING=/x/\r\n");
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
    TempDir dir;
    dir.write("f.txt", "old");
    ASSERT_TRUE(writeFileAtomic(dir.path + "/F.TXT", "new"));
    EXPECT_EQ(dir.read("f.txt"), "new");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(writeFileAtomic(dir.path + "/no/such/dir/f", "x"));
}

TEST(Files, TheWindowsDirectoryFollowsTheEnvironment) {
    TempDir dir;
    {
        ScopedEnv w("QZSAVER_WINDIR", dir.path + "/win/");
        EXPECT_EQ(windowsDirectory(), dir.path + "/win");
        EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/win"));
    }
    ScopedEnv w("QZSAVER_WINDIR", "");
    ScopedEnv x("XDG_CONFIG_HOME", dir.path + "/cfg");
    EXPECT_EQ(windowsDirectory(), dir.path + "/cfg/qzsaver");
}
