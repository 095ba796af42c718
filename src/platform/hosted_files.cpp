// Where the program finds the files it was installed with.
#include "platform/platform.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string installedSamplesFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path bin = program.parent_path();
        // A build tree holds CMake's cache beside the program.
        if (fs::exists(bin / "CMakeCache.txt", error) && fs::is_directory(QZ_SOURCE_SAMPLES, error))
            return QZ_SOURCE_SAMPLES;
        const fs::path beside = bin.parent_path() / "share/qzsaver/samples";
        if (fs::is_directory(beside, error)) return beside.lexically_normal().string();
    }
    return QZ_INSTALLED_SAMPLES;
}

} // namespace platform
