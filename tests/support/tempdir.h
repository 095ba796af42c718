// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/qztest-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes BYTES to NAME inside the folder (sub-folders created) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Runs the test body with the current directory changed, restoring it afterwards.
struct ChangeDir {
    std::filesystem::path old = std::filesystem::current_path();
    explicit ChangeDir(const std::string& to) { std::filesystem::current_path(to); }
    ~ChangeDir() { std::filesystem::current_path(old); }
};

// Sets an environment variable for the test's lifetime.
struct ScopedEnv {
    std::string name;
    std::string old;
    bool had;
    ScopedEnv(const std::string& n, const std::string& value) : name(n) {
        const char* o = std::getenv(n.c_str());
        had = o != nullptr;
        if (had) old = o;
        setenv(n.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// A Windows directory of its own for one test: a temporary folder as QZSAVER_WINDIR.
struct TempWindowsDir {
    TempDir dir;
    ScopedEnv env{"QZSAVER_WINDIR", dir.path};
    const std::string& path = dir.path;
    std::string write(const std::string& name, const std::string& bytes) const {
        return dir.write(name, bytes);
    }
};
