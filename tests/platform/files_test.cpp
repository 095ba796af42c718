// File services: names without regard to case, directory search, WIN.INI, atomic writes.
#include "platform/internal.h"
#include "platform/platform.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

// Runs the file functions on real files in a temporary folder that each test builds for itself,
// then checks both the returned status and what is left on disk. QZSAVER_WINDIR is pointed at such
// a folder, so that writeProfileString works on a win.ini there. Helpers between the tests plant
// the hard cases: a file that fails to read, things that are not files, and links owned by another
// user. One test swaps the process-wide source of temporary names and another sets the umask, and
// both put the old value back for the tests that follow.
TEST(Files, MatchesNamesWithoutRegardToCase) {
    TempDir dir;
    dir.write("Scenes/House.QZL", "BEGIN\r\n");
    EXPECT_TRUE(fileExists(dir.path + "/scenes/house.qzl"));
    EXPECT_EQ(resolvePath(dir.path + "/SCENES/HOUSE.qzl"), dir.path + "/Scenes/House.QZL");
    // The length is in bytes and counts the line end: five letters, CR and LF make 7.
    EXPECT_EQ(fileLength(dir.path + "/scenes/HOUSE.QZL"), 7);
    EXPECT_EQ(readFile(dir.path + "/SCENES/house.QZL").value(), "BEGIN\r\n");
    // A folder counts as existing only when the second argument asks for folders too.
    EXPECT_FALSE(fileExists(dir.path + "/scenes"));
    EXPECT_TRUE(fileExists(dir.path + "/scenes", true));
    EXPECT_FALSE(readFile(dir.path + "/missing").has_value());
}

TEST(Files, SearchFindsFilesAndFoldersSortedWithoutHiddenOnes) {
    TempDir dir;
    for (const char* name : {"b.qzl", "A.QZL", "c.Qzl", ".hidden.qzl", "notes.txt", "NEW1.QZL"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path + "/OLD.QZL");
    // The order is by byte value, so capitals come before small letters: OLD.QZL stands ahead of
    // b.qzl. The folder OLD.QZL is listed like a file, while .hidden.qzl is left out although its
    // ending matches.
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
    // Section and key are found without regard to case. The section line keeps its old spelling,
    // but the key's line is replaced whole and takes the caller's: DemoString=old becomes
    // DEMOSTRING=/home/me/3d/.
    ASSERT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/home/me/3d/"), FileStatus::done);
    EXPECT_EQ(dir.read("win.ini"), "[windows]\r\nload=\r\n[qorvel-show]\r\n"
                                   "DEMOSTRING=/home/me/3d/\r\nother=1\r\n\r\n[fonts]\r\nA=B\r\n");
    // With no win.ini in the folder, the file is made with just the section and the key.
    TempDir fresh;
    ScopedEnv env2("QZSAVER_WINDIR", fresh.path);
    ASSERT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/x/"), FileStatus::done);
    EXPECT_EQ(fresh.read("win.ini"), "[Qorvel-Show]\r\nDEMOSTRING=/x/\r\n");
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
    TempDir dir;
    dir.write("f.txt", "old");
    // F.TXT must resolve to the existing f.txt. If it did not, a second file would appear and the
    // count below would be 2, as it would with a temporary left behind.
    ASSERT_TRUE(writeFileAtomic(dir.path + "/F.TXT", "new"));
    EXPECT_EQ(dir.read("f.txt"), "new");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    // Missing folders on the way are not made; the write reports failure.
    EXPECT_FALSE(writeFileAtomic(dir.path + "/no/such/dir/f", "x"));
}

TEST(Files, TheWindowsDirectoryFollowsTheEnvironment) {
    TempDir dir;
    {
        ScopedEnv w("QZSAVER_WINDIR", dir.path + "/win/");
        EXPECT_EQ(windowsDirectory(), dir.path + "/win");
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/win")) << "named, not made";
        EXPECT_TRUE(makeWindowsDirectory());
        EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/win"));
    }
    ScopedEnv w("QZSAVER_WINDIR", "");
    ScopedEnv x("XDG_CONFIG_HOME", dir.path + "/cfg");
    EXPECT_EQ(windowsDirectory(), dir.path + "/cfg/qzsaver");
}

namespace {

// The names in the folder, sorted.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, and callers compare whole vectors. It does list dot
    // files, so a hidden temporary left behind shows up in the result.
    std::sort(names.begin(), names.end());
    return names;
}

// The number of a process that has ended (a child that exited and was reaped).
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Without this wait the child would stay a zombie, whose number still belongs to an existing
    // process.
    waitpid(child, nullptr, 0);
    return child;
}

// A regular file that exists but fails to read, for root too: reading this process's own
// memory at offset 0 is an I/O error.
void plantUnreadable(const std::string& path) {
    // ASSERT returns only from this helper, so a failure here is recorded but the calling test
    // goes on.
    ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
    ASSERT_TRUE(fileExists(path));
}

} // namespace

// The writer's first choice of temporary is taken by a link to another file: the writer must
// neither follow it nor replace it, and must write through a name of its own.
TEST(Files, AtomicWriteNeverFollowsALinkPlantedUnderItsTemporaryName) {
    TempDir dir;
    dir.write("victim", "mine");
    dir.write("f.txt", "old");
    static const char* const parts[] = {"Ab3dEf7hIj9k", "Zz9yXx8wVv7u"};
    // Static, so that the lambda below can use it without a capture. It is set to 0 on its own
    // line because a static keeps its value if the test is run again in one process.
    static int picked;
    picked = 0;
    const auto chosen = internal::temporaryNamePart;
    // The first call gives parts[0], whose name is taken; the second and all later calls give
    // parts[1], since min holds the index at 1.
    internal::temporaryNamePart = [] { return std::string(parts[std::min(picked++, 1)]); };
    // This must spell the temporary name just as the writer builds it: dot, file name, .tmp-,
    // process number, dash, random part. Were the two to differ, the link would never be met and
    // picked would stay at 1.
    const std::string planted =
        dir.path + "/.f.txt.tmp-" + std::to_string(getpid()) + "-" + parts[0];
    ASSERT_EQ(symlink((dir.path + "/victim").c_str(), planted.c_str()), 0);
    const bool wrote = writeFileAtomic(dir.path + "/f.txt", "new");
    // Put back before the first check on the result, because a failing ASSERT leaves the test at
    // once and later tests would get the fixed names.
    internal::temporaryNamePart = chosen;
    ASSERT_TRUE(wrote);
    EXPECT_EQ(picked, 2) << "the planted name was tried first, then another";
    EXPECT_EQ(dir.read("f.txt"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path + "/f.txt"));
    EXPECT_EQ(dir.read("victim"), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(planted)) << "the link is left alone";
}

TEST(Files, AtomicWriteKeepsTheModeOfTheOldFile) {
    TempDir dir;
    // A fixed umask makes the last check independent of the caller's: 0666 without 022 is 0644.
    const mode_t mask = umask(022);
    for (mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        const std::string file = dir.write("f.txt", "old");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(writeFileAtomic(file, "new"));
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and keeps the permissions with the
        // setuid, setgid and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    ASSERT_TRUE(writeFileAtomic(dir.path + "/fresh.txt", "new"));
    struct stat st;
    ASSERT_EQ(stat((dir.path + "/fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file gets what the umask allows";
    umask(mask);
}

TEST(Files, AtomicWriteRemovesOnlyTheTemporariesThatEndedRunsLeft) {
    TempDir dir;
    const std::string ended = std::to_string(endedProcess());
    // The parent is a live process other than this one, so its temporary must be taken for a write
    // in progress.
    const std::string running = std::to_string(getppid());
    // A name is removed only if all of it fits: this file's name, the number of an ended process,
    // and then either nothing or a 12-character part. The cases marked false each break one of
    // these; "short", for instance, has 5 characters.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".f.txt.tmp-" + ended + "-Ab3dEf7hIj9k", true},
        {"f.txt.tmp-" + ended, true},                       // the name earlier versions used
        {".f.txt.tmp-" + running + "-Ab3dEf7hIj9k", false}, // still being written
        {".f.txt.tmp-" + ended + "-short", false},
        {".f.txt.tmp-" + ended + "-Ab3dEf7hIj9k.bak", false},
        {".g.txt.tmp-" + ended + "-Ab3dEf7hIj9k", false}, // another file's
        {"f.txt.tmp-" + ended + "x", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases)
        dir.write(c.name, "left over");
    ASSERT_TRUE(writeFileAtomic(dir.path + "/f.txt", "new"));
    // Six of the eight planted names stay, and with f.txt itself the folder must hold seven.
    std::vector<std::string> expected = {"f.txt"};
    for (const auto& c : cases)
        if (!c.removed) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir.path), expected);
}

TEST(Files, BoundedReadStopsPastTheLimit) {
    TempDir dir;
    const std::string file = dir.write("f", std::string(100, 'x'));
    std::string contents = "stale";
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99. On tooLarge the
    // output is emptied, so no caller sees a cut-off text.
    EXPECT_EQ(readSmallFile(file, 100, contents), FileStatus::done);
    EXPECT_EQ(contents, std::string(100, 'x'));
    EXPECT_EQ(readSmallFile(file, 99, contents), FileStatus::tooLarge);
    EXPECT_EQ(contents, "");
    EXPECT_EQ(readSmallFile(dir.path + "/missing", 100, contents), FileStatus::cannotRead);
    plantUnreadable(dir.path + "/unreadable");
    EXPECT_EQ(readSmallFile(dir.path + "/unreadable", 100, contents), FileStatus::cannotRead);
}

TEST(Files, WinIniThatCannotBeReadIsLeftAsItIs) {
    TempDir dir;
    ScopedEnv env("QZSAVER_WINDIR", dir.path);
    plantUnreadable(dir.path + "/win.ini");
    // A failed read must not be taken for an empty file, or the write would replace the user's
    // settings with this one section.
    EXPECT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/x/"), FileStatus::cannotRead);
    EXPECT_EQ(std::filesystem::read_symlink(dir.path + "/win.ini"), "/proc/self/mem");

    // This removes the link itself, not what it points to.
    std::filesystem::remove(dir.path + "/win.ini");
    // 11 bytes of section line, 1048576 semicolons and a line end make 1048589 bytes, just over 1
    // MiB.
    const std::string huge = "[windows]\r\n" + std::string(1 << 20, ';') + "\r\n";
    dir.write("win.ini", huge);
    EXPECT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/x/"), FileStatus::tooLarge);
    EXPECT_EQ(dir.read("win.ini"), huge);
    EXPECT_EQ(entries(dir.path), std::vector<std::string>{"win.ini"});
}

namespace {

// A FIFO, a folder and a device: none is a file, and reading the FIFO would wait for ever.
struct NotFiles {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> paths; // path, what it is
    NotFiles() {
        const std::string fifo = dir.path + "/fifo";
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        paths = {{fifo, "a FIFO"}, {dir.path, "a directory"}, {"/dev/zero", "a device"}};
    }
};

// Reads by full path and follows links, without using the functions under test. Binary mode keeps
// each CR LF, and a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes PATH a link to TARGET owned by another user; false when this process may not.
bool plantForeignLink(const std::string& target, const std::string& path) {
    // lchown changes the owner of the link, where chown would change that of its target.
    return symlink(target.c_str(), path.c_str()) == 0 && lchown(path.c_str(), 65534, 65534) == 0;
}

} // namespace

TEST(Files, FirstLineIsReadAloneAndBounded) {
    TempDir dir;
    const std::string tail(4 << 20, 'y'); // a long rest is never read
    // The limit in these cases is 16 bytes and includes the line end: 15 characters and a newline
    // fit, 16 and a newline make 17 and do not.
    const struct {
        std::string bytes;
        FileStatus status;
        std::string line;
    } cases[] = {
        {"/srv/3d/\r\n" + tail, FileStatus::done, "/srv/3d/\r\n"},
        {"/srv/3d/", FileStatus::done, "/srv/3d/"}, // no line end: all there is
        {"", FileStatus::done, ""},
        {std::string(15, 'x') + "\n", FileStatus::done, std::string(15, 'x') + "\n"},
        {std::string(16, 'x') + "\n", FileStatus::tooLarge, ""},
        {tail, FileStatus::tooLarge, ""},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters, since some cases are over 4 MiB long.
        SCOPED_TRACE(c.bytes.substr(0, 20));
        std::string line = "stale";
        EXPECT_EQ(readFirstLine(dir.write("f", c.bytes), 16, line), c.status);
        EXPECT_EQ(line, c.line);
    }
}

TEST(Files, BoundedReadsRefuseWhatIsNotAFileAtOnce) {
    NotFiles others;
    for (const auto& [path, kind] : others.paths) {
        SCOPED_TRACE(path);
        std::string text = "stale";
        EXPECT_EQ(readSmallFile(path, 100, text), FileStatus::notAFile);
        EXPECT_EQ(readFirstLine(path, 100, text), FileStatus::notAFile);
        // Both calls must have cleared the stale text or left it cleared, though neither read
        // anything.
        EXPECT_EQ(text, "");
        EXPECT_EQ(fileKind(path), kind);
    }
    EXPECT_EQ(fileKind(others.dir.path + "/none"), "missing");
    EXPECT_EQ(fileKind(others.dir.write("f", "x")), "");
}

TEST(Files, WritingThroughOwnLinksReplacesTheTargetAndKeepsTheLinks) {
    // Dotfiles kept elsewhere: win.ini -> dotfiles/win.ini -> ../store/win.ini (a chain).
    TempDir dir;
    ScopedEnv env("QZSAVER_WINDIR", dir.path + "/win");
    const std::string target = dir.write("store/win.ini", "[Desktop]\r\nWallpaper=none\r\n");
    // 0640 differs from the 0644 that a new file gets under a umask of 022, so a lost mode would
    // show.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::filesystem::create_directories(dir.path + "/win");
    std::filesystem::create_directories(dir.path + "/dotfiles");
    // A relative target counts from the folder that holds the link, here dotfiles, and not from
    // the working directory.
    std::filesystem::create_symlink("../store/win.ini", dir.path + "/dotfiles/win.ini");
    std::filesystem::create_symlink(dir.path + "/dotfiles/win.ini", dir.path + "/win/win.ini");

    ASSERT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/srv/"), FileStatus::done);
    EXPECT_EQ(slurp(target),
              "[Desktop]\r\nWallpaper=none\r\n[Qorvel-Show]\r\nDEMOSTRING=/srv/\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "/win/win.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "/dotfiles/win.ini"));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the target's mode";
    // No temporary may remain beside the target, which is the file being replaced.
    EXPECT_EQ(entries(dir.path + "/store"), std::vector<std::string>{"win.ini"});

    // A link to a file not yet there: the file is made where the link points.
    std::filesystem::create_symlink("../store/new.txt", dir.path + "/win/new.txt");
    ASSERT_TRUE(writeFileAtomic(dir.path + "/win/new.txt", "x"));
    EXPECT_EQ(slurp(dir.path + "/store/new.txt"), "x");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "/win/new.txt"));
}

TEST(Files, AnotherUsersLinkIsNeitherFollowedNorReplaced) {
    // A shared sticky folder where another user planted win.ini -> a file only we may read.
    TempDir dir;
    const std::string shared = dir.path + "/shared";
    std::filesystem::create_directories(shared);
    // Set by chmod, because the umask would take bits away from a folder as it is created.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string secret = dir.write("secret", "[x]\r\npassword=1\r\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    if (!plantForeignLink(secret, shared + "/win.ini"))
        GTEST_SKIP() << "only root can give a link to another user";
    // chain leads to win.ini, which leads to secret, so a reader that followed links would reach
    // the password by either name.
    ASSERT_TRUE(plantForeignLink(shared + "/win.ini", shared + "/chain")); // leads to it too
    ScopedEnv env("QZSAVER_WINDIR", shared);

    EXPECT_TRUE(foreignLink(shared + "/win.ini"));
    EXPECT_TRUE(foreignLink(shared + "/chain"));
    EXPECT_FALSE(foreignLink(secret));
    // Getting this far takes the right to give files away, as root has, and root may read secret
    // anyway. The refusal therefore has to come from the link's owner and not from file
    // permissions.
    EXPECT_EQ(writeProfileString("Qorvel-Show", "DEMOSTRING", "/srv/"), FileStatus::foreignLink);
    std::string text;
    EXPECT_EQ(readSmallFile(shared + "/win.ini", 1000, text), FileStatus::foreignLink);
    EXPECT_EQ(readFirstLine(shared + "/chain", 1000, text), FileStatus::foreignLink);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(writeFileAtomic(shared + "/chain", "x"));

    EXPECT_EQ(slurp(secret), "[x]\r\npassword=1\r\n");
    EXPECT_EQ(std::filesystem::read_symlink(shared + "/win.ini"), secret);
    // Neither link was replaced and no temporary was left in the shared folder.
    EXPECT_EQ(entries(shared), (std::vector<std::string>{"chain", "win.ini"}));
}
