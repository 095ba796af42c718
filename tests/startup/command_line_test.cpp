// The command line: Windows forms, dash options, and what the program does with them before
// it needs a display.
#include "startup/command_line.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

// Checks the command line at two levels. The first tests pass words to readCommandLine and
// parseWindowId in the test's own process and compare the resulting fields or error text; words
// splits at white space, so an argument in these tables cannot contain a space. The CommandLineRun
// tests start the built programs through a shell, mostly by way of runSaver, and judge them by
// exit code and output. Those runs use environment variables to take the display away or make it
// headless, so they need no screen.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

} // namespace

// Without a dash option the reading is lenient: stray words are skipped, case does not matter, and
// /config counts as /c. Dash options take one dash or two, and their value follows as the next
// word or after an equals sign. Each row lists the complete outcome, so an option that disturbs
// another field also shows.
TEST(CommandLine, ReadsWindowsFormsAndDashOptions) {
    const struct {
        const char* line;
        bool configure, root;
        const char* windowId;
        const char* folder;
        int fps;
    } cases[] = {
        {"", false, false, "", "", 30},
        {"/s", false, false, "", "", 30},
        {"/c", true, false, "", "", 30},
        {"x /c y", true, false, "", "", 30},
        {"/S /config", true, false, "", "", 30},
        {"/p 1234", false, false, "1234", "", 30},
        {"/P:0x2a", false, false, "0x2a", "", 30},
        {"--root", false, true, "", "", 30},
        {"-root", false, true, "", "", 30},
        {"--root --folder /home/me/scenes/", false, true, "", "/home/me/scenes/", 30},
        {"-window-id 0x1a00004 -fps 60", false, false, "0x1a00004", "", 60},
        {"--window-id=77 --fps=0", false, false, "77", "", 0},
        {"--configure", true, false, "", "", 30},
        {"-configure --fps 1000", true, false, "", "", 1000},
        // With a dash option "/C" counts only as a word of its own: a folder may hold it.
        {"--folder /cdrom/scenes/", false, false, "", "/cdrom/scenes/", 30},
        {"--fps 10 /c", true, false, "", "", 10},
        {"--root /p 99", false, true, "99", "", 30},
    };
    for (const auto& c : cases) {
        const CommandOptions o = readCommandLine(words(c.line));
        // A refused line could still leave fields that happen to match, so the error text is
        // checked along with them.
        EXPECT_EQ(o.error, "") << c.line;
        EXPECT_EQ(o.configure, c.configure) << c.line;
        EXPECT_EQ(o.root, c.root) << c.line;
        EXPECT_EQ(o.windowId, c.windowId) << c.line;
        EXPECT_EQ(o.folder, c.folder) << c.line;
        EXPECT_EQ(o.framesPerSecond, c.fps) << c.line;
    }
    // 0 stands for no --threads given; it cannot be confused with a given number, since the option
    // accepts 1 to 64.
    EXPECT_EQ(readCommandLine(words("--root")).drawingThreads, 0);
    EXPECT_EQ(readCommandLine(words("--root --threads 4")).drawingThreads, 4);
    EXPECT_EQ(readCommandLine(words("-threads=1 /s")).drawingThreads, 1);
    EXPECT_TRUE(readCommandLine(words("--help")).help);
    EXPECT_EQ(readCommandLine(words("--idle 300 /s")).idleSeconds, 300);
    EXPECT_EQ(readCommandLine(words("/s")).backend, platform::BackendRequest::automatic);
    EXPECT_EQ(readCommandLine(words("--x11")).backend, platform::BackendRequest::x11);
    EXPECT_EQ(readCommandLine(words("-wayland /s")).backend, platform::BackendRequest::wayland);
    EXPECT_TRUE(readCommandLine(words("-version")).version);
}

// One dash option makes the whole line strict: "extra" is an error after --root, while the stray
// words around /c in the previous test are not. The numbers sit just outside the limits, such as
// 1001 where 1000 is accepted. In "--fps -1" the -1 is taken as the value, so the message is about
// the range and not about an unknown option.
TEST(CommandLine, AWrongCommandLineSaysWhatIsWrong) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"-s /c", "unknown option -s"},
        {"--root extra", "unexpected argument \"extra\""},
        {"--window-id", "option --window-id needs a value"},
        {"--folder", "option --folder needs a value"},
        {"--fps -1", "--fps needs a whole number from 0 to 1000, not \"-1\""},
        {"--fps 1001", "--fps needs a whole number from 0 to 1000, not \"1001\""},
        {"--fps 3x", "--fps needs a whole number from 0 to 1000, not \"3x\""},
        {"--threads 0", "--threads needs a whole number from 1 to 64, not \"0\""},
        {"--threads 65", "--threads needs a whole number from 1 to 64, not \"65\""},
        {"--root=1", "option --root takes no value"},
        {"--idle", "option --idle needs a value"},
        {"--idle 0", "--idle needs a whole number of seconds from 1 to 9999, not \"0\""},
        {"--wayland=1", "option --wayland takes no value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readCommandLine(words(c.line)).error, c.error) << c.line;
}

// The text must be a number from its first character to its last, so "12abc" and " 12" are refused
// instead of being read as 12. "1a00004" needs its prefix to count as hexadecimal. Ids fit in 32
// bits, 4294967295 being the largest, and 0 is no window.
TEST(CommandLine, WindowIdsAreHexadecimalWithPrefixOrDecimal) {
    const struct {
        const char* text;
        bool ok;
        unsigned long id;
    } cases[] = {
        {"0x1a00004", true, 0x1a00004},
        {"0X1A00004", true, 0x1a00004},
        {"27262980", true, 27262980},
        {"4294967295", true, 0xFFFFFFFF},
        {"4294967296", false, 0},
        {"0", false, 0},
        {"0x", false, 0},
        {"1a00004", false, 0},
        {"12abc", false, 0},
        {"", false, 0},
        {"-5", false, 0},
        {" 12", false, 0},
    };
    for (const auto& c : cases) {
        unsigned long id = 0;
        EXPECT_EQ(parseWindowId(c.text, id), c.ok) << c.text;
        // The id is compared on success alone; after a refusal the test makes no demand on it.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

namespace {

struct ProgramRun {
    // Stays -1 if the shell did not exit normally, a value that no exit code can have.
    int exitCode = -1;
    std::string out, err;
    double seconds = 0;
};

// Runs "ENV qzsaver ARGS" (ENV as for env(1), e.g. "-u DISPLAY") in a folder of its own.
ProgramRun runSaver(const std::string& env, const std::string& args) {
    // The folder is the working directory, the Windows directory and the place of the output files
    // all at once, so a parameter file of the user has no influence. It goes away when the
    // function returns, which is why both outputs are read into strings before that.
    TempDir dir;
    // The paths are in single quotes, but env and args are not, so that the shell splits them into
    // words. A caller must therefore quote anything in them that the shell would treat specially.
    const std::string command = "cd '" + dir.path + "' && env " + env + " QZSAVER_WINDIR='" +
                                dir.path + "' '" + QZ_BINARY_DIR + "/qzsaver' " + args + " >'" +
                                dir.path + "/out' 2>'" + dir.path + "/err' </dev/null";
    // A steady clock, so that setting the system time during a run cannot distort the measured
    // seconds.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // std::system returns a wait status and not the exit code itself, so the code has to be
    // extracted first.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = dir.read("out");
    run.err = dir.read("err");
    return run;
}

} // namespace

TEST(CommandLineRun, WithoutTheDisplayItNeedsTheProgramSaysWhich) {
    // Removes the variables that choose a display, so that the result does not depend on the
    // desktop the tests run on. The trailing space lets a case append its own assignment, which
    // env applies after the removals.
    const std::string none = "-u DISPLAY -u WAYLAND_DISPLAY -u QZSAVER_DISPLAY -u QZSAVER_BACKEND ";
    const struct {
        std::string env;
        const char* args;
        // Each of these must appear somewhere in the error output. The row with the bogus backend
        // expects two: the complaint about the value, and then the message of the automatic
        // choice, which is still tried.
        std::vector<const char*> said;
    } cases[] = {
        {none, "/s", {"neither WAYLAND_DISPLAY nor DISPLAY", "QZSAVER_DISPLAY=headless"}},
        {none + "DISPLAY=:99", "--wayland", {"Wayland"}},
        {none + "WAYLAND_DISPLAY=qz-none", "--x11", {"no X display", "XWayland"}},
        // An X host always means X, and so does the configuration dialog.
        {none + "WAYLAND_DISPLAY=qz-none", "--root", {"no X display"}},
        {none + "WAYLAND_DISPLAY=qz-none", "/c", {"no X display"}},
        {none + "WAYLAND_DISPLAY=qz-none QZSAVER_BACKEND=x11", "/s", {"no X display"}},
        {none + "QZSAVER_BACKEND=bogus",
         "/s",
         {"QZSAVER_BACKEND=\"bogus\" is not x11, wayland or headless", "neither"}},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runSaver(c.env, c.args);
        EXPECT_EQ(run.exitCode, 1) << c.env << c.args;
        // The program must give up at once and not wait for a display to appear.
        EXPECT_LT(run.seconds, 1.0);
        for (const char* text : c.said)
            EXPECT_NE(run.err.find(text), std::string::npos) << c.env << c.args << ": " << run.err;
    }
}

TEST(CommandLineRun, HelpAndVersionNeedNoDisplay) {
    const ProgramRun help = runSaver("-u DISPLAY -u QZSAVER_DISPLAY", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--window-id ID"), std::string::npos) << help.out;
    // Help that was asked for goes to standard output alone; the usage after a wrong option goes
    // to the error output.
    EXPECT_EQ(help.err, "");
    const ProgramRun version = runSaver("-u DISPLAY -u QZSAVER_DISPLAY", "-version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("qzsaver ") + QZ_PROJECT_VERSION + "\n");

    TempDir dir;
    // The second program is run directly, because runSaver starts qzsaver. Both of its outputs go
    // to one file, so the comparison below also fails on any extra message.
    const std::string command = "env -u DISPLAY '" + std::string(QZ_BINARY_DIR) +
                                "/qzl' --version >'" + dir.path + "/out' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(dir.read("out"), std::string("qzl ") + QZ_PROJECT_VERSION + "\n");
}

TEST(CommandLineRun, AnUnknownOptionPrintsTheUsageAndExits2) {
    const ProgramRun run = runSaver("-u DISPLAY", "--frobnicate");
    // A command line that cannot be read exits with 2, a missing display or a wrong window id with
    // 1, so a calling script can tell them apart.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 finds the text only at the very start, so the error has
    // to come before the usage.
    EXPECT_EQ(run.err.rfind("qzsaver: unknown option --frobnicate\nusage: qzsaver", 0), 0u)
        << run.err;
}

TEST(CommandLineRun, AFolderWithSlashesOpensNoDialogButSlashCDoes) {
    // Headless with a limit of three frames, so that the hosted run ends by itself. The dumped
    // dialog appears in the error output as "dialog: 4", and its absence shows that no dialog was
    // opened.
    const std::string env = "QZSAVER_DISPLAY=headless QZSAVER_DUMP_DIALOG=1 QZSAVER_MAX_FRAMES=3";
    const ProgramRun hosted = runSaver(env, "--root --folder /home/me/scenes/");
    EXPECT_EQ(hosted.exitCode, 0);
    EXPECT_EQ(hosted.err.find("dialog: 4"), std::string::npos) << hosted.err;
    // The dialog needs no host's window, so a broken one does not keep it from opening.
    for (const char* host : {"", " XSCREENSAVER_WINDOW=0xzz"}) {
        // The host text begins with a space because it is appended directly to the other
        // assignments.
        const ProgramRun dialog = runSaver(env + host, "/c");
        EXPECT_EQ(dialog.exitCode, 0) << host;
        EXPECT_NE(dialog.err.find("dialog: 4"), std::string::npos) << host << ": " << dialog.err;
    }
}

TEST(CommandLineRun, AWindowIdThatIsNotANumberEndsTheProgramNamingIt) {
    const struct {
        const char* env;
        const char* args;
        // The message must say where the bad id came from: one from the environment appears with
        // its variable name, one from the command line as the quoted value alone.
        const char* named;
    } cases[] = {
        {"XSCREENSAVER_WINDOW=0xzz", "--root", "XSCREENSAVER_WINDOW=\"0xzz\""},
        // The host's window comes before the one on the command line.
        {"XSCREENSAVER_WINDOW=0xzz", "--window-id 0x10", "XSCREENSAVER_WINDOW=\"0xzz\""},
        {"", "--window-id 12abc", "\"12abc\""},
        {"", "/p frame", "\"frame\""},
    };
    for (const auto& c : cases) {
        // A frame limit, so that a run that wrongly plays ends.
        const ProgramRun run =
            runSaver(std::string("QZSAVER_DISPLAY=headless QZSAVER_MAX_FRAMES=3 ") + c.env, c.args);
        // Exit code 1 shows that the run stopped at the bad id and did not fall back to a window
        // of its own.
        EXPECT_EQ(run.exitCode, 1) << c.args;
        EXPECT_NE(run.err.find(std::string("qzsaver: ") + c.named + " is not a window id"),
                  std::string::npos)
            << run.err;
    }
}
