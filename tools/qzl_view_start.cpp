// qzl view: starts the viewer program with the same arguments.
#include "tools/qzl.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The folder of the running qzl, with its final "/".
std::string ownFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string self(path, size_t(n));
    return self.substr(0, self.rfind('/') + 1);
}

} // namespace

int qzlView(int argc, char** argv) {
    const std::string folder = ownFolder();
    // Beside qzl in a build tree; under libexec when installed.
    const std::string candidates[] = {folder + "qzl-view", folder + "../libexec/qzsaver/qzl-view"};
    std::vector<char*> args;
    std::string name = "qzl-view";
    args.push_back(name.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    for (const std::string& program : candidates)
        if (access(program.c_str(), X_OK) == 0) {
            execv(program.c_str(), args.data());
            std::fprintf(stderr, "qzl view: %s: %s\n", program.c_str(), std::strerror(errno));
            return 2;
        }
    std::fprintf(stderr, "qzl view: the viewer program qzl-view is not installed beside qzl\n");
    return 2;
}
