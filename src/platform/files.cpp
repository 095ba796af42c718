// File services: names matched without regard to case, atomic replacement, directory search,
// the Windows directory and WIN.INI.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platform {

namespace {

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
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

bool writeFileAtomic(const std::string& path, const std::string& data) {
    const std::string target = resolvePath(path);
    const std::string temporary = target + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
        if (wrote <= 0) {
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        done += size_t(wrote);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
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

std::string windowsDirectory() {
    std::string dir;
    if (const char* w = std::getenv("QZSAVER_WINDIR"); w && *w) {
        dir = w;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = std::string(x) + "/qzsaver";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : ".") + "/.config/qzsaver";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    makeDirectories(dir);
    return dir;
}

bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string path = windowsDirectory() + "/win.ini";
    const std::string old = readFile(path).value_or(std::string());

    // Split into lines, keeping each line's own ending.
    std::vector<std::string> lines;
    for (size_t start = 0; start < old.size();) {
        size_t end = old.find('\n', start);
        end = end == std::string::npos ? old.size() : end + 1;
        lines.push_back(old.substr(start, end - start));
        start = end;
    }
    auto body = [](const std::string& line) {
        size_t end = line.size();
        while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
            --end;
        return line.substr(0, end);
    };
    auto trim = [](std::string s) {
        const size_t a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return std::string();
        return s.substr(a, s.find_last_not_of(" \t") - a + 1);
    };
    const std::string newLine = key + "=" + value + "\r\n";

    int sectionLine = -1, keyLine = -1, sectionEnd = int(lines.size());
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string text = trim(body(lines[i]));
        if (!text.empty() && text.front() == '[') {
            if (sectionLine >= 0) {
                sectionEnd = i;
                break;
            }
            const size_t close = text.find(']');
            if (close != std::string::npos && sameNoCase(trim(text.substr(1, close - 1)), section))
                sectionLine = i;
        } else if (sectionLine >= 0 && keyLine < 0) {
            const size_t eq = text.find('=');
            if (eq != std::string::npos && sameNoCase(trim(text.substr(0, eq)), key)) keyLine = i;
        }
    }
    if (keyLine >= 0) {
        lines[keyLine] = newLine;
    } else if (sectionLine >= 0) {
        // After the section's last non-empty line.
        int at = sectionEnd;
        while (at - 1 > sectionLine && trim(body(lines[at - 1])).empty())
            --at;
        lines.insert(lines.begin() + at, newLine);
    } else {
        if (!lines.empty() && lines.back().back() != '\n') lines.back() += "\r\n";
        lines.push_back("[" + section + "]\r\n");
        lines.push_back(newLine);
    }
    std::string out;
    for (const auto& line : lines)
        out += line;
    return writeFileAtomic(path, out);
}

} // namespace platform
