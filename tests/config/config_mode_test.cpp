// Configuration mode end to end: qzsaver /c run headless with an input script, its dialogs
// read back from the dump on standard error, its files from the disk.
#include "settings/text_fields.h"
#include "support/parameter_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct DumpedControl {
    std::string kind;
    int x = 0, y = 0, w = 0, h = 0;
    bool checked = false;
    std::string text; // \n for each CR LF
};

struct DumpedDialog {
    int number = 0;
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;
    std::map<int, DumpedControl> controls; // the last state written for each id
};

struct RunResult {
    int exitCode = -1;
    std::string errors;                // standard error, dump lines included
    std::vector<DumpedDialog> dialogs; // in the order they were built
};

// "dialog: NUMBER CAPTION X Y W H": the caption may hold blanks, the numbers end the line.
DumpedDialog parseDialog(const std::string& rest) {
    DumpedDialog d;
    std::istringstream head(rest);
    head >> d.number;
    std::vector<std::string> words;
    for (std::string word; head >> word;)
        words.push_back(word);
    const size_t n = words.size();
    d.x = std::stoi(words[n - 4]), d.y = std::stoi(words[n - 3]);
    d.w = std::stoi(words[n - 2]), d.h = std::stoi(words[n - 1]);
    for (size_t i = 0; i + 4 < n; ++i)
        d.caption += (i ? " " : "") + words[i];
    return d;
}

void parseDump(RunResult& run) {
    std::istringstream in(run.errors);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("dialog: ", 0) == 0) run.dialogs.push_back(parseDialog(line.substr(8)));
        if (line.rfind("control: ", 0) != 0 || run.dialogs.empty()) continue;
        std::istringstream fields(line.substr(9));
        int id, checked;
        DumpedControl c;
        fields >> id >> c.kind >> c.x >> c.y >> c.w >> c.h >> checked;
        c.checked = checked != 0;
        std::getline(fields, c.text);
        if (!c.text.empty()) c.text.erase(0, 1); // the blank before the text
        run.dialogs.back().controls[id] = c;
    }
}

// A scratch world for one run: the current directory (parameter file) and the Windows
// directory win/ (win.ini, marker file) inside one temporary folder.
// Runs qzsaver /c in the folder WORLD: its current directory (parameter file) and, as the
// Windows directory, WORLD/win (win.ini, marker file).
RunResult runIn(const TempDir& world, const std::string& script) {
    std::filesystem::create_directories(world.path + "/win");
    world.write("script.txt", script);
    const std::string command = "cd " + world.path +
                                " && QZSAVER_DISPLAY=headless QZSAVER_WINDIR=" + world.path +
                                "/win QZSAVER_SCRIPT=script.txt QZSAVER_DUMP_DIALOG=1 " +
                                QZ_BINARY_DIR + "/qzsaver /c 2> errors.txt";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = world.read("errors.txt");
    parseDump(result);
    return result;
}

struct ConfigMode : ::testing::Test {
    TempDir dir;
    bool exists(const std::string& name) const {
        return std::filesystem::exists(dir.path + "/" + name);
    }
    RunResult run(const std::string& script) { return runIn(dir, script); }
};

// The parameter file that a switch to English writes when there was none.
const std::string defaultFileInEnglish = defaultParameterFile(362);

const char* germanPrompt = "QZL-Pfad ändern (z.B. \"C:\\3d_saver\\\"):";
const char* englishPrompt = "Enter QZL-path (i.e. \"C:\\3d_saver\\\"):";

} // namespace

TEST_F(ConfigMode, OpensInGermanAndSwitchesToEnglishWritingTheDefaults) {
    const RunResult r = run("at 0 click 113\nat 0 click 109\n");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dialogs.size(), 2u) << r.errors;

    const DumpedDialog& first = r.dialogs[0];
    EXPECT_EQ(first.number, 4);
    EXPECT_EQ(first.caption, "Qorvel Bildschirmschoner");
    EXPECT_EQ(first.controls.at(110).text, "&Pfad eingeben");
    EXPECT_NE(first.controls.at(107).text.find("1. Bedienung\\n"), std::string::npos);

    const DumpedDialog& second = r.dialogs[1];
    EXPECT_EQ(second.caption, "Qorvel Screensaver");
    EXPECT_EQ(second.controls.at(109).text, "&Exit");
    EXPECT_TRUE(second.controls.at(113).checked);
    EXPECT_FALSE(second.controls.at(114).checked);
    EXPECT_EQ(second.controls.at(107).text.rfind("1. Quick reference\\n", 0), 0u);

    // There was none here: it goes where a saver started anywhere finds it.
    EXPECT_EQ(dir.read("win/3d_ini.dat"), defaultFileInEnglish);
    EXPECT_FALSE(exists("3d_ini.dat"));
    EXPECT_FALSE(exists("win/win.ini"));
    EXPECT_FALSE(exists("win/qz!saver.inf"));
}

TEST_F(ConfigMode, EveryLanguageClickSavesAndRebuilds) {
    struct Case {
        const char* script;
        const char* flagsLine; // first line of the parameter file
        const char* caption;   // of the last dialog built
        int checkedId, uncheckedId;
    };
    const Case cases[] = {
        {"at 0 click 114\n", "378\r\n", "Qorvel Bildschirmschoner", 114, 113},
        {"at 0 click 113\nat 0 click 113\n", "362\r\n", "Qorvel Screensaver", 113, 114},
        {"at 0 click 113\nat 0 click 114\n", "378\r\n", "Qorvel Bildschirmschoner", 114, 113},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove(dir.path + "/win/3d_ini.dat");
        const RunResult r = run(c.script);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        // One dialog at start and one more for every click.
        const size_t clicks = std::count(c.script, c.script + strlen(c.script), '\n');
        ASSERT_EQ(r.dialogs.size(), 1 + clicks) << r.errors;
        const DumpedDialog& last = r.dialogs.back();
        EXPECT_EQ(last.caption, c.caption);
        EXPECT_TRUE(last.controls.at(c.checkedId).checked);
        EXPECT_FALSE(last.controls.at(c.uncheckedId).checked);
        EXPECT_EQ(dir.read("win/3d_ini.dat").rfind(c.flagsLine, 0), 0u);
    }
}

TEST_F(ConfigMode, SwitchKeepsEveryOtherValueOfTheParameterFile) {
    // Flags 0x37A (bit 9 set), a view, a highlight name and a scene path of the modeller.
    std::string values = "890\r\n250\r\n-3.5\r\n10\r\n20\r\n30\r\n0.25\r\n1200\r\n-7\r\n2.5\r\n"
                         "Tower\r\n";
    for (int k = 0; k < 33; ++k)
        values += std::to_string(k * 7) + "\r\n";
    const std::string tail = values.substr(values.find("\r\n") + 2) + "C:\\QORVEL\\HOUSE.QZL\r\n";
    dir.write("3d_ini.dat", "890\r\n" + tail);

    const RunResult r = run("at 0 click 113\n");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(dir.read("3d_ini.dat"), "874\r\n" + tail); // only bit 4 changed
}

TEST_F(ConfigMode, PathEntryWritesWinIniAndTheMarkerFile) {
    struct Case {
        const char* script;
        const char* marker; // nullptr: neither file is written
    };
    const std::string longName(300, 'x');
    const std::string limited = "/" + longName.substr(0, 248);
    const Case cases[] = {
        {"at 0 click 110\nat 0 clear\nat 0 type /srv/3d/\nat 0 enter\n", "/srv/3d/"},
        {"at 0 click 110\nat 0 clear\nat 0 type /srv/3d/\nat 0 click 1\n", "/srv/3d/"},
        // The caret starts at the end of the folder shown; nothing is added to the answer.
        {"at 0 click 110\nat 0 type more\nat 0 enter\n", "/start/more"},
        {"at 0 click 110\nat 0 clear\nat 0 type /srv/3d\nat 0 enter\n", "/srv/3d"},
        {"at 0 click 110\nat 0 close\n", nullptr},
        {"at 0 click 110\n", nullptr}, // the script ends with the box open: it is closed
    };
    const std::string longScript =
        "at 0 click 110\nat 0 clear\nat 0 type /" + longName + "\nat 0 enter\n";
    std::vector<std::pair<std::string, const char*>> all;
    for (const Case& c : cases)
        all.push_back({c.script, c.marker});
    all.push_back({longScript, limited.c_str()}); // at most 249 characters

    for (const auto& [script, marker] : all) {
        SCOPED_TRACE(script);
        dir.write("win/qz!saver.inf", "/start/\r\n");
        dir.write("win/win.ini", "[Desktop]\r\nWallpaper=none\r\n");
        const RunResult r = run(script);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        if (!marker) {
            EXPECT_EQ(dir.read("win/qz!saver.inf"), "/start/\r\n");
            EXPECT_EQ(dir.read("win/win.ini"), "[Desktop]\r\nWallpaper=none\r\n");
            continue;
        }
        EXPECT_EQ(dir.read("win/qz!saver.inf"), std::string(marker) + "\r\n");
        EXPECT_EQ(dir.read("win/win.ini"), "[Desktop]\r\nWallpaper=none\r\n[Qorvel-Show]\r\n"
                                           "DEMOSTRING=" +
                                               std::string(marker) + "\r\n");
    }
}

TEST_F(ConfigMode, InputBoxSpeaksTheDialogsLanguage) {
    dir.write("win/qz!saver.inf", "/start/\r\n");
    const RunResult r = run("at 0 click 110\nat 0 enter\nat 0 click 113\nat 0 click 110\n");
    ASSERT_EQ(r.dialogs.size(), 4u) << r.errors;
    const struct {
        const DumpedDialog& box;
        const char* caption;
        const char* prompt;
    } boxes[] = {{r.dialogs[1], "Qorvel Bildschirmschoner", germanPrompt},
                 {r.dialogs[3], "Qorvel-Show Screensaver", englishPrompt}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.box.number, 0);
        EXPECT_EQ(b.box.caption, b.caption);
        // 160 x 72 dialog units of 2 x 2 pixels, plus frame and caption, centred on 640 x 480.
        EXPECT_EQ(b.box.w, 324);
        EXPECT_EQ(b.box.h, 168);
        EXPECT_EQ(b.box.x, 158);
        EXPECT_EQ(b.box.y, 156);
        EXPECT_EQ(b.box.controls.at(100).text, b.prompt);
        const DumpedControl& field = b.box.controls.at(101);
        EXPECT_EQ(field.kind, "edit");
        EXPECT_EQ(field.text, "/start/");
        EXPECT_EQ(std::vector<int>({field.x, field.y, field.w, field.h}),
                  std::vector<int>({8, 72, 304, 24}));
        const DumpedControl& ok = b.box.controls.at(1);
        EXPECT_EQ(ok.text, "&Ok");
        EXPECT_EQ(std::vector<int>({ok.x, ok.y, ok.w, ok.h}), std::vector<int>({120, 104, 80, 28}));
    }
}

TEST_F(ConfigMode, EmptyAnswerWritesNothingButEmptiesTheFolderShown) {
    dir.write("win/qz!saver.inf", "/start/\r\n");
    const RunResult r =
        run("at 0 click 110\nat 0 clear\nat 0 enter\nat 0 click 113\nat 0 click 110\n");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dialogs.size(), 4u) << r.errors;
    EXPECT_NE(r.dialogs[0].controls.at(107).text.find("im Ordner /start/\\n"), std::string::npos);
    EXPECT_NE(r.dialogs[2].controls.at(107).text.find("folder\\n (can be modified"),
              std::string::npos)
        << "the rebuilt help text names no folder";
    EXPECT_EQ(r.dialogs[3].controls.at(101).text, "") << "the next box starts empty";
    EXPECT_EQ(dir.read("win/qz!saver.inf"), "/start/\r\n");
    EXPECT_FALSE(exists("win/win.ini"));
}

TEST_F(ConfigMode, FileThatCannotBeWrittenEndsWithAMessage) {
    struct Case {
        const char* blocked; // made a folder, so no file can take its place
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"win/qz!saver.inf", "at 0 click 110\nat 0 clear\nat 0 type /srv/\nat 0 enter\n",
         "qz!saver.inf cannot be written"},
        {"win/3d_ini.dat", "at 0 click 113\n", "3d_ini.dat cannot be written"},
        {"win/win.ini", "at 0 click 110\nat 0 clear\nat 0 type /srv/\nat 0 enter\n",
         "win.ini cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        const TempDir world;
        std::filesystem::create_directories(world.path + "/" + c.blocked);
        const RunResult r = runIn(world, c.script);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find("message: "), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

TEST_F(ConfigMode, ExitButtonOrClosingEndsTheModeAtOnce) {
    for (const char* script : {"at 0 click 109\nat 0 click 113\n", "at 0 close\nat 0 click 113\n",
                               "# nothing to do\n"}) {
        SCOPED_TRACE(script);
        const RunResult r = run(script);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.dialogs.size(), 1u) << "the click after the end is never taken";
        EXPECT_FALSE(exists("3d_ini.dat"));
        EXPECT_FALSE(exists("win/3d_ini.dat"));
    }
}

TEST_F(ConfigMode, WinIniThatCannotBeReadStopsBeforeAnythingIsWritten) {
    const std::string enter = "at 0 click 110\nat 0 clear\nat 0 type /srv/new/\nat 0 enter\n";
    const std::string huge = "[windows]\r\n" + std::string((1 << 20) + 1, ';');
    for (bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "unreadable" : "too large");
        const TempDir world;
        world.write("win/qz!saver.inf", "/start/\r\n");
        const std::string winIni = world.path + "/win/win.ini";
        if (unreadable) // fails to read, for root too: this process's memory at offset 0
            ASSERT_EQ(symlink("/proc/self/mem", winIni.c_str()), 0);
        else
            world.write("win/win.ini", huge);
        const RunResult r = runIn(world, enter);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find("message: QZ!Saver: The file " + winIni), std::string::npos)
            << r.errors;
        EXPECT_EQ(world.read("win/qz!saver.inf"), "/start/\r\n");
        if (unreadable)
            EXPECT_TRUE(std::filesystem::is_symlink(winIni));
        else
            EXPECT_EQ(world.read("win/win.ini"), huge);
    }
}

TEST_F(ConfigMode, MarkerFileReadsBackTheFolderWhole) {
    const struct {
        const char* folder;
        const char* line; // the marker file's bytes
    } cases[] = {
        {"/srv/3d/", "/srv/3d/\r\n"},
        {"/srv/\"x\"/", "/srv/\"x\"/\r\n"},         // no comma: exactly as entered
        {"/srv/a,b/", "\"/srv/a,b/\"\r\n"},         // the comma would end the field
        {"/srv/a\"b,c\"d/", "/srv/a\"b,c\"d/\r\n"}, // its own quotes already hold the comma
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const RunResult r = run(std::string("at 0 click 110\nat 0 clear\nat 0 type ") + c.folder +
                                "\nat 0 enter\n");
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        const std::string marker = dir.read("win/qz!saver.inf");
        EXPECT_EQ(marker, c.line);
        std::string folder;
        EXPECT_TRUE(readFirstField(marker, folder));
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(ConfigMode, AnotherUsersLinkIsRefusedAndNothingIsWritten) {
    // In a shared sticky folder another user planted a link where one of our files goes,
    // pointing at a file only we may read: it is not read, not copied and not replaced.
    const std::string enter = "at 0 click 110\nat 0 clear\nat 0 type /srv/new/\nat 0 enter\n";
    const struct {
        const char* planted;
        const char* script;
    } cases[] = {
        {"win/win.ini", enter.c_str()},
        {"win/qz!saver.inf", enter.c_str()},
        {"win/3d_ini.dat", "at 0 click 113\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        const TempDir world;
        std::filesystem::create_directories(world.path + "/win");
        chmod((world.path + "/win").c_str(), 01777);
        const std::string secret = world.write("secret", "[x]\r\npassword=1\r\n");
        chmod(secret.c_str(), 0600);
        const std::string link = world.path + "/" + c.planted;
        if (symlink(secret.c_str(), link.c_str()) != 0 || lchown(link.c_str(), 65534, 65534) != 0)
            GTEST_SKIP() << "only root can give a link to another user";
        const RunResult r = runIn(world, c.script);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.errors.find("message: QZ!Saver: The file " + link +
                                " is a link that belongs to another user."),
                  std::string::npos)
            << r.errors;
        EXPECT_EQ(world.read("secret"), "[x]\r\npassword=1\r\n");
        EXPECT_EQ(std::filesystem::read_symlink(link), secret);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(world.path + "/win"))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(link).filename()});
    }
}
