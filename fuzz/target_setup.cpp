// The shared set-up of the fuzz targets.
#include "target_setup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Gives a fuzz target its private input folder and ends the process when set-up, writing or an
// invariant fails. startFuzzTarget has to run first, because it fills the shared folder name that
// fuzzFolder and writeInputFile use as it stands. A target then writes its inputs there and checks
// the results with require.
std::string folder;

} // namespace

void startFuzzTarget() {
    setenv("QZSAVER_DISPLAY", "headless", 1);
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp                     ? tmp
                             : access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                             : "/tmp";
    std::string pattern = base + "/qzfuzz-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: cannot make a folder for the inputs");
        std::abort();
    }
    folder = pattern;
    setenv("QZSAVER_WINDIR", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving an exit handler would terminate the process.
        std::filesystem::remove_all(folder, ignored);
    });
}

const std::string& fuzzFolder() {
    return folder;
}

std::string writeInputFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(data, 1, size, file) == size;
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only then. An input of size 0 passes and leaves an empty file.
    if (!file || std::fclose(file) != 0 || !written) {
        std::perror(("fuzz: cannot write " + path).c_str());
        std::abort();
    }
    return path;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: invariant broken: %s\n", what);
    std::abort();
}
