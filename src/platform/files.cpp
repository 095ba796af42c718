// File services: names matched without regard to case, atomic replacement, directory search,
// the Windows directory and WIN.INI.
#include "platform/platform.h"

#include "platform/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <strings.h>

namespace platform {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The entry of DIR whose name equals NAME without regard to case; an exact match wins.
std::string matchEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    const std::string exact = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
    if (lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    std::vector<std::string> candidates;
    while (dirent* entry = readdir(d))
        if (sameNoCase(entry->d_name, name)) candidates.push_back(entry->d_name);
    closedir(d);
    if (!candidates.empty()) {
        std::sort(candidates.begin(), candidates.end());
        found = candidates.front();
    }
    return found;
}

// Glob match of NAME against PATTERN (* and ?), without regard to case.
bool globMatch(const char* pattern, const char* name) {
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starP = pattern++;
            starN = name;
        } else if (*pattern == '?' || (*pattern && std::tolower((unsigned char)*pattern) ==
                                                       std::tolower((unsigned char)*name))) {
            ++pattern;
            ++name;
        } else if (starP) {
            pattern = starP + 1;
            name = ++starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool makeDirectories(const std::string& path) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    return true;
}

} // namespace

std::string resolvePath(const std::string& path) {
    if (path.empty()) return path;
    std::string result;
    size_t start = 0;
    if (path[0] == '/') {
        result = "/";
        start = 1;
    }
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        if (last) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            result += part;
        } else {
            const std::string dir =
                result.size() <= 1 ? result : result.substr(0, result.size() - 1);
            result += matchEntry(dir, part);
        }
        if (!last) result += '/';
        start = slash + 1;
    }
    return result;
}

bool fileExists(const std::string& path, bool orDirectory) {
    if (path.empty()) return false;
    struct stat st;
    if (stat(resolvePath(path).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) || (orDirectory && S_ISDIR(st.st_mode));
}

long long fileLength(const std::string& path) {
    struct stat st;
    if (stat(resolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

std::optional<std::string> readFile(const std::string& path) {
    FILE* f = std::fopen(resolvePath(path).c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where PATH leads: PATH itself, or the end of its chain of links. A link is followed only
// when it belongs to this user or to root, as the kernel does in sticky folders when
// protected_symlinks is on; anyone else's link (or a chain of more than 40) gives false.
bool followOwnLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (st.st_uid != geteuid() && st.st_uid != 0) return false;
        std::vector<char> buffer(size_t(st.st_size) + 2 > 4096 ? size_t(st.st_size) + 2 : 4096);
        const ssize_t length = readlink(target.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) return true; // gone meanwhile: opening it will tell
        const std::string link(buffer.data(), size_t(length));
        target = link.starts_with('/') ? link : folderOf(target) + "/" + link;
    }
    return false;
}

// Opens PATH for a bounded read: only through links of our own (foreignLink) and only a
// regular file (notAFile: a FIFO would block, a device would never end). -1 when refused.
int openRegularFile(const std::string& path, FileStatus& status) {
    std::string target;
    if (!followOwnLinks(resolvePath(path), target)) {
        status = FileStatus::foreignLink;
        return -1;
    }
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status = FileStatus::cannotRead;
        return -1;
    }
    struct stat st;
    const bool examined = fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        status = examined ? FileStatus::notAFile : FileStatus::cannotRead;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    status = FileStatus::done;
    return fd;
}

// Appends to CONTENTS from FD until STOP says so or the file ends; false on a read error.
template <typename Stop> bool readUntil(int fd, std::string& contents, Stop stop) {
    char buffer[65536];
    while (!stop()) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        contents.append(buffer, size_t(got));
    }
    return true;
}

} // namespace

FileStatus readSmallFile(const std::string& path, size_t limit, std::string& contents) {
    contents.clear();
    FileStatus status;
    const int fd = openRegularFile(path, status);
    if (fd < 0) return status;
    // One byte past the limit is enough to know the file is too large.
    const bool read = readUntil(fd, contents, [&] { return contents.size() > limit; });
    close(fd);
    if (!read)
        status = FileStatus::cannotRead;
    else if (contents.size() > limit)
        status = FileStatus::tooLarge;
    if (status != FileStatus::done) contents.clear();
    return status;
}

FileStatus readFirstLine(const std::string& path, size_t limit, std::string& line) {
    line.clear();
    FileStatus status;
    const int fd = openRegularFile(path, status);
    if (fd < 0) return status;
    size_t searched = 0;
    const auto haveLine = [&] {
        if (line.find('\n', searched) != std::string::npos) return true;
        searched = line.size();
        return line.size() > limit;
    };
    const bool read = readUntil(fd, line, haveLine);
    close(fd);
    const size_t end = line.find('\n');
    if (!read)
        status = FileStatus::cannotRead;
    else if (end == std::string::npos ? line.size() > limit : end + 1 > limit)
        status = FileStatus::tooLarge;
    if (status != FileStatus::done)
        line.clear();
    else if (end != std::string::npos)
        line.resize(end + 1);
    return status;
}

std::string fileKind(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(resolvePath(path).c_str(), &st) != 0) return "missing";
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

bool foreignLink(const std::string& path) {
    std::string target;
    return !followOwnLinks(resolvePath(path), target);
}

namespace {

// Temporaries of the atomic writer: ".NAME.tmp-PID-RANDOM" beside NAME. The random part
// makes the name unguessable, so nobody can plant a link under it; the process number
// tells a leftover of a killed run from the temporary of a run still writing.
constexpr const char* temporaryInfix = ".tmp-";
constexpr size_t randomLength = 12;

std::string randomText() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[randomLength];
    size_t have = 0;
    while (have < sizeof bytes) {
        const ssize_t got = getrandom(bytes + have, sizeof bytes - have, 0);
        if (got > 0)
            have += size_t(got);
        else if (errno != EINTR)
            break;
    }
    if (have < sizeof bytes) { // no random source: the clock and a counter, still unique
        static unsigned counter = 0;
        // 64 bits on every target: `unsigned long` has 32 in the browser build.
        uint64_t seed = uint64_t(time(nullptr)) ^ (uint64_t(getpid()) << 16) ^
                        uint64_t(++counter) * 2654435761u;
        for (size_t i = have; i < sizeof bytes; ++i, seed = seed * 6364136223846793005ull + 1)
            bytes[i] = (unsigned char)(seed >> 33);
    }
    std::string text;
    for (unsigned char b : bytes)
        text += alphabet[b % (sizeof alphabet - 1)];
    return text;
}

// The PID of a temporary of NAME, or 0 when ENTRY is not one: "." NAME ".tmp-" PID "-"
// RANDOM, or NAME ".tmp-" PID as earlier versions named them.
long temporaryOwner(const std::string& entry, const std::string& name) {
    const bool earlier = entry.compare(0, name.size(), name) == 0;
    const std::string prefix = (earlier ? "" : ".") + name + temporaryInfix;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t at = prefix.size();
    long pid = 0;
    while (at < entry.size() && std::isdigit((unsigned char)entry[at]) && pid < 100000000)
        pid = pid * 10 + (entry[at++] - '0');
    if (earlier) return at == entry.size() ? pid : 0;
    if (pid <= 0 || at >= entry.size() || entry[at] != '-') return 0;
    const std::string rest = entry.substr(at + 1);
    if (rest.size() != randomLength) return 0;
    for (char c : rest)
        if (!std::isalnum((unsigned char)c)) return 0;
    return pid;
}

// Removes the temporaries of NAME in DIR that a killed run of ours left behind: regular
// files of this user whose writing process no longer runs.
void removeLeftovers(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* entry = readdir(d)) {
        const long pid = temporaryOwner(entry->d_name, name);
        if (pid == 0 || pid == long(getpid())) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue; // still running (or not ours)
        struct stat st;
        if (fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        unlinkat(dirfd(d), entry->d_name, 0);
    }
    closedir(d);
}

// The mode the new file gets: the old file's, else what a newly created file would get.
mode_t modeFor(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

} // namespace

std::string (*internal::temporaryNamePart)() = randomText;

bool writeFileAtomic(const std::string& path, const std::string& data) {
    // Through a link of our own the file it leads to is replaced, and the link stays.
    std::string target;
    if (!followOwnLinks(resolvePath(path), target)) return false;
    const size_t slash = target.rfind('/');
    const std::string dir = folderOf(target);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    removeLeftovers(dir, name);

    const std::string stem = (dir == "/" ? "/" : dir + "/") + "." + name + temporaryInfix +
                             std::to_string(getpid()) + "-";
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = stem + internal::temporaryNamePart();
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = fchmod(fd, modeFor(target)) == 0 && writeAll(fd, data) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::vector<std::string> findFiles(const std::string& pattern) {
    const size_t slash = pattern.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string namePattern =
        slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    DIR* d = opendir(resolvePath(dir).c_str());
    if (!d) return names;
    while (dirent* entry = readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        if (globMatch(namePattern.c_str(), entry->d_name)) names.push_back(entry->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    std::string dir = buffer.data();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

namespace {

// $HOME, else the home the password database gives this user (a saver started by a host or
// a service may have no HOME); "." only when neither knows one.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir && *found->pw_dir ? found->pw_dir : ".";
}

} // namespace

std::string windowsDirectory() {
    std::string dir;
    if (const char* w = std::getenv("QZSAVER_WINDIR"); w && *w) {
        dir = w;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = std::string(x) + "/qzsaver";
    } else {
        dir = homeDirectory() + "/.config/qzsaver";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool makeWindowsDirectory() {
    return makeDirectories(windowsDirectory());
}

namespace {

// The text of LINE without its line ending and without blanks around it.
std::string_view trimmedLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// WIN.INI of its day was limited to 64 KB; a file past 1 MiB is surely not one.
constexpr size_t profileLimit = 1 << 20;

} // namespace

FileStatus writeProfileString(const std::string& section, const std::string& key,
                              const std::string& value) {
    const std::string path = windowsDirectory() + "/win.ini";
    if (foreignLink(path)) return FileStatus::foreignLink;
    makeWindowsDirectory(); // the write says so when it could not be made
    std::string old;
    // A file that exists but cannot be read is never taken as empty: that would wipe every
    // other program's settings.
    if (fileExists(path))
        if (const FileStatus read = readSmallFile(path, profileLimit, old);
            read != FileStatus::done)
            return read;
    const std::string newLine = key + "=" + value + "\r\n";

    // One pass over the lines: where the section starts, where its key is, where it ends.
    size_t keyStart = std::string::npos, keyEnd = 0, insertAt = std::string::npos;
    bool inSection = false;
    for (size_t start = 0; start < old.size();) {
        size_t end = old.find('\n', start);
        end = end == std::string::npos ? old.size() : end + 1;
        const std::string_view text = trimmedLine(std::string_view(old).substr(start, end - start));
        if (!text.empty() && text.front() == '[') {
            if (inSection) break;
            const size_t close = text.find(']');
            inSection = close != std::string_view::npos &&
                        sameNoCase(trimmedLine(text.substr(1, close - 1)), section);
            if (inSection) insertAt = end;
        } else if (inSection) {
            const size_t eq = text.find('=');
            if (eq != std::string_view::npos && sameNoCase(trimmedLine(text.substr(0, eq)), key)) {
                keyStart = start;
                keyEnd = end;
                break;
            }
            if (!text.empty()) insertAt = end; // after the section's last non-empty line
        }
        start = end;
    }
    std::string out;
    if (keyStart != std::string::npos) {
        out = old.substr(0, keyStart) + newLine + old.substr(keyEnd);
    } else if (insertAt != std::string::npos) {
        std::string before = old.substr(0, insertAt);
        if (!before.empty() && before.back() != '\n') before += "\r\n";
        out = before + newLine + old.substr(insertAt);
    } else {
        out = old;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out += "[" + section + "]\r\n" + newLine;
    }
    return writeFileAtomic(path, out) ? FileStatus::done : FileStatus::cannotWrite;
}

} // namespace platform
