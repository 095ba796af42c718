// Start-up: which mode runs, and where the scene folder comes from (marker file, else here).
#include "startup/startup.h"

#include "records/options.h"
#include "records/settings.h"
#include "records/startup.h"
#include "settings/settings.h"
#include "settings/text_fields.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// Checks three layers of start-up: the mode choice on plain text, the field reader on file
// contents, and startProgram as a whole. The startProgram tests prepare the environment and the
// current directory, call it in this process, then compare standard error and the program-wide
// records it fills. Those records outlive a test, so a test sets or clears the fields it depends
// on. Starts that must end the program run as death tests.
TEST(ModeChoice, SlashCAnywhereInAnyCaseOpensTheDialog) {
    const struct {
        const char* commandLine;
        bool configuration;
    } cases[] = {
        {"/c", true}, {"/C", true},  {"x /c y", true}, {"-s /c", true},    {"/config", true},
        {"", false},  {"/s", false}, {"/S", false},    {"/p 1234", false}, {"c/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wantsConfiguration(c.commandLine), c.configuration) << c.commandLine;
}

// A field ends at a comma or at the line end, and LF alone is enough. Quotes are dropped and
// protect a comma inside them, so "/a,b/" stays whole. Text without a line end gives false, even
// when it holds a path.
TEST(FirstField, FollowsTheTextFileFieldRules) {
    const struct {
        const char* contents;
        const char* field;
    } cases[] = {
        {"/home/me/3d/,extra\r\n", "/home/me/3d/"},
        {"\"/home/me/3d/\"\r\n", "/home/me/3d/"},
        {"\"/a,b/\"\r\nmore", "/a,b/"},
        {"/home/me/3d\r\n", "/home/me/3d"},
        {"/x/\n", "/x/"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so an earlier result cannot pass for a later one.
        std::string field;
        ASSERT_TRUE(readFirstField(c.contents, field)) << c.contents;
        EXPECT_EQ(field, c.field);
    }
    std::string field;
    EXPECT_FALSE(readFirstField("", field));
    EXPECT_FALSE(readFirstField("/no/line/end", field));
}

namespace {

// An argument vector with writable strings, as main gets it. The pointers lead into this object's
// own text, so a copy would still point into the original's strings.
struct Args {
    std::vector<std::string> text;
    std::vector<char*> pointers;
    explicit Args(std::vector<std::string> t) : text(std::move(t)) {
        for (auto& a : text)
            pointers.push_back(a.data());
        // The null that ends argv. count() leaves it out: one argument gives count 1 and two
        // pointers.
        pointers.push_back(nullptr);
    }
    int count() const { return int(text.size()); }
    char** values() { return pointers.data(); }
};

} // namespace

TEST(StartProgram, TakesTheSceneFolderFromTheMarkerFile) {
    TempWindowsDir windows;
    windows.write("qz!saver.inf", "/scenes/3D/,extra\r\n");
    // Cleared first, so the flag word checked at the end must come from startProgram.
    settings.settingsFlags = 0;
    Args args({"qzsaver", "/s", "x"});
    testing::internal::CaptureStderr();
    startProgram(args.count(), args.values());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(startup.sceneFolder, "/scenes/3D/");
    // The arguments after the program name, joined by one space.
    EXPECT_EQ(startup.commandLine, "/s x");
    EXPECT_EQ(startup.versionText, "Version 2.0");
    EXPECT_EQ(startup.windowsDirectory, windows.path + "/");
    EXPECT_EQ(settings.settingsFlags, 0x17Au);
}

TEST(StartProgram, WithoutMarkerFileRemindsAndUsesTheCurrentDirectory) {
    TempWindowsDir windows;
    TempDir current;
    // Declared after the folder and so destroyed before it: the old directory is back before the
    // temporary one is removed.
    ChangeDir cd(current.path);
    Args args({"qzsaver"});
    testing::internal::CaptureStderr();
    startProgram(args.count(), args.values());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message: Info: Don't forget to install QZ!-Saver by clicking SETUP.EXE!\n");
    EXPECT_EQ(startup.sceneFolder, current.path + "/");
}

// The root path already ends in its separator; adding one without looking would give "//".
TEST(StartProgram, AtTheRootTheFolderHasOneSeparator) {
    TempWindowsDir windows;
    ChangeDir cd("/");
    Args args({"qzsaver"});
    testing::internal::CaptureStderr();
    startProgram(args.count(), args.values());
    // Ends the capture and drops the text, since the reminder has its own test.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(startup.sceneFolder, "/");
}

TEST(StartProgramDeathTest, AMarkerFileWithoutLineEndEndsTheProgram) {
    TempWindowsDir windows;
    windows.write("qz!saver.inf", "/scenes");
    Args args({"qzsaver"});
    // The call runs in a child process, so its exit leaves the test program running. The pattern
    // needs to match only part of standard error.
    EXPECT_EXIT(startProgram(args.count(), args.values()), testing::ExitedWithCode(1),
                "message: QZ!Saver: .*qz!saver.inf ends before its first line is complete");
}

TEST(StartProgram, OnlyTheMarkerFilesFirstLineIsRead) {
    TempWindowsDir windows;
    // The second part is 8 << 20 = 8388608 bytes with no line end of its own, which must neither
    // fail the start nor change the folder.
    windows.write("qz!saver.inf", "/scenes/3D/\r\n" + std::string(8 << 20, 'x'));
    Args args({"qzsaver", "/s"});
    testing::internal::CaptureStderr();
    startProgram(args.count(), args.values());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(startup.sceneFolder, "/scenes/3D/");
}

TEST(StartProgramDeathTest, AMarkerFileThatCannotHoldAFolderEndsTheProgramSayingWhy) {
    TempWindowsDir windows;
    Args args({"qzsaver"});
    // With its two slashes the path has PATH_MAX + 10 characters. The line is complete, so its
    // length alone is at fault.
    windows.write("qz!saver.inf", "/" + std::string(PATH_MAX + 8, 'x') + "/\r\n");
    EXPECT_EXIT(startProgram(args.count(), args.values()), testing::ExitedWithCode(1),
                "message: QZ!Saver: The file .*qz!saver.inf does not hold a scene folder: its "
                "first line is longer than any path");
    // The name must be free, or symlink would fail.
    std::filesystem::remove(windows.path + "/qz!saver.inf");
    const std::string folder = windows.write("elsewhere", "/scenes/\r\n");
    const std::string marker = windows.path + "/qz!saver.inf";
    // lchown changes the link itself, not the file it leads to. The target holds a valid folder
    // line, so only the link's owner can cause the refusal. Without the needed rights the test
    // skips here, after the length check has run.
    if (symlink(folder.c_str(), marker.c_str()) != 0 || lchown(marker.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    EXPECT_EXIT(startProgram(args.count(), args.values()), testing::ExitedWithCode(1),
                "message: QZ!Saver: The file .*qz!saver.inf is a link that belongs to another "
                "user. It is not followed");
}

TEST(StartProgram, WithoutHomeTheHomeComesFromThePasswordDatabaseAndNothingIsMade) {
    // A saver started with a bare environment: nothing appears in the current directory.
    TempDir current;
    ChangeDir cd(current.path);
    ScopedEnv windir("QZSAVER_WINDIR", ""), config("XDG_CONFIG_HOME", "");
    const char* oldHome = std::getenv("HOME");
    // Copied, because the pointer from getenv may not survive the changes to the environment.
    const std::string keptHome = oldHome ? oldHome : "";
    unsetenv("HOME");
    options.folder = "/scenes/"; // as --folder gives it: no marker file is looked for
    Args args({"qzsaver", "/s"});
    startProgram(args.count(), args.values());
    options.folder.clear();
    // Put back before the assertion below, which could leave the test early.
    if (oldHome) setenv("HOME", keptHome.c_str(), 1);
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(startup.windowsDirectory, std::string(user->pw_dir) + "/.config/qzsaver/");
    EXPECT_TRUE(std::filesystem::is_empty(current.path));

    // With a home, the saver names the folder there but does not make it.
    ScopedEnv home("HOME", current.path);
    // options.folder is empty again and there is no marker file, so this start may print the
    // reminder; it is caught and dropped.
    testing::internal::CaptureStderr();
    startProgram(args.count(), args.values());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(startup.windowsDirectory, current.path + "/.config/qzsaver/");
    EXPECT_TRUE(std::filesystem::is_empty(current.path));
}
