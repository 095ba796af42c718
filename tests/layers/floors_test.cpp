// The floors of the program: every #include of src/ and tools/ may reach only its own folder
// or a floor below it, and only the platform names the libraries behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Floors from the ground up. Folders on one floor do not use each other, except scene and
// geometry: the statements hand geometry work out and the geometry reads statement lines.
const std::map<std::string, int> floorOf = {
    {"platform", 1}, {"records", 2}, {"scene", 3},  {"geometry", 3}, {"settings", 3},
    {"render", 4},   {"saver", 5},   {"config", 5}, {"startup", 6},  {"tools", 6},
};

bool mayUse(const std::string& from, const std::string& to) {
    if (from == to) return true;
    if ((from == "scene" && to == "geometry") || (from == "geometry" && to == "scene")) return true;
    return floorOf.at(to) < floorOf.at(from);
}

// Headers of the libraries behind the platform; only the platform includes them, and of the
// platform only the desktop backend includes the toolkit, and only the X backends Xlib.
bool isToolkitHeader(const std::string& name) {
    return name.starts_with("FL/") || name.starts_with("X11/");
}
bool isLibraryHeader(const std::string& name) {
    return isToolkitHeader(name) || name.starts_with("ft2build") || name.starts_with("freetype/") ||
           name.starts_with("fontconfig/") || name == "png.h";
}

struct Include {
    std::string file; // relative to the source folder, e.g. "src/render/labels.cpp"
    int line = 0;
    std::string name;
};

std::vector<Include> includesOf(const fs::path& root, const fs::path& file) {
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const size_t at = text.find_first_not_of(" \t");
        if (at == std::string::npos || text.compare(at, 8, "#include") != 0) continue;
        const size_t open = text.find_first_of("\"<", at + 8);
        const size_t close =
            open == std::string::npos ? std::string::npos : text.find_first_of("\">", open + 1);
        if (close == std::string::npos) continue;
        found.push_back(
            {fs::relative(file, root).string(), line, text.substr(open + 1, close - open - 1)});
    }
    return found;
}

// The folder a source file belongs to: "render" for src/render/x.cpp, "tools" for tools/.
std::string folderOf(const std::string& relative) {
    const fs::path path(relative);
    auto part = path.begin();
    if (*part == "tools") return "tools";
    return (++part)->string();
}

// Every breach of the floors in the tree at ROOT, one message each.
std::vector<std::string> breaches(const fs::path& root) {
    std::vector<std::string> messages;
    for (const char* top : {"src", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            for (const Include& inc : includesOf(root, entry.path())) {
                const std::string from = folderOf(inc.file);
                const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
                if (!floorOf.count(from)) {
                    messages.push_back(where + "folder " + from + " has no floor");
                    break;
                }
                if (isLibraryHeader(inc.name)) {
                    const std::string file = fs::path(inc.file).filename().string();
                    const bool desktop = file.starts_with("desktop");
                    // The X backends: the desktop one, the hosted one and the image transfer
                    // they share name Xlib; FLTK stays the desktop backend's.
                    const bool xBackend =
                        desktop || file.starts_with("hosted") || file.starts_with("x11");
                    const bool allowed = inc.name.starts_with("FL/")
                                             ? desktop
                                             : !isToolkitHeader(inc.name) || xBackend;
                    if (from != "platform" || !allowed)
                        messages.push_back(where + "includes <" + inc.name +
                                           ">: only the platform's desktop backend names the "
                                           "toolkit, only the platform its libraries");
                    continue;
                }
                const size_t slash = inc.name.find('/');
                if (slash == std::string::npos) continue; // system and generated headers
                const std::string to = inc.name.substr(0, slash);
                if (!floorOf.count(to)) continue;
                if (!mayUse(from, to))
                    messages.push_back(where + "includes " + inc.name + ": " + from + " (floor " +
                                       std::to_string(floorOf.at(from)) + ") may not use " + to +
                                       " (floor " + std::to_string(floorOf.at(to)) + ")");
            }
        }
    }
    return messages;
}

} // namespace

TEST(Floors, EveryIncludeReachesOnlyItsOwnFolderOrAFloorBelow) {
    const std::vector<std::string> found = breaches(QZ_SOURCE_DIR);
    std::string report;
    for (const std::string& message : found)
        report += message + "\n";
    EXPECT_TRUE(found.empty()) << "an include runs up the floors:\n" << report;
}

// A tree with one breach of each kind: each is reported with its file and line, and the
// allowed includes beside them are not.
TEST(Floors, UpwardSidewaysAndToolkitIncludesAreReported) {
    const fs::path root = fs::temp_directory_path() / ("qz-floors-" + std::to_string(getpid()));
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"src/render/labels.cpp", "#include \"render/labels.h\"\n#include \"records/model.h\"\n"
                                  "#include \"saver/saver_mode.h\"\n"},
        {"src/scene/loader.cpp",
         "#include \"geometry/count.h\"\n#include \"settings/settings.h\"\n"},
        {"src/geometry/count.cpp", "#include \"scene/reader.h\"\n#include <vector>\n"},
        {"src/records/camera.cpp", "  #include <FL/Fl.H>\n"},
        {"src/platform/window.cpp", "#include <X11/Xlib.h>\n"},
        {"src/platform/desktop_x11.cpp", "#include <X11/Xlib.h>\n#include \"version.h\"\n"},
        {"tools/qzl.cpp", "#include \"startup/startup.h\"\n#include \"tools/qzl.h\"\n"},
    };
    for (const auto& f : files) {
        fs::create_directories((root / f.file).parent_path());
        std::ofstream(root / f.file) << f.text;
    }
    std::vector<std::string> found = breaches(root);
    fs::remove_all(root);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "src/platform/window.cpp:1: includes <X11/Xlib.h>: only the platform's desktop backend "
        "names the toolkit, only the platform its libraries",
        "src/records/camera.cpp:1: includes <FL/Fl.H>: only the platform's desktop backend names "
        "the toolkit, only the platform its libraries",
        "src/render/labels.cpp:3: includes saver/saver_mode.h: render (floor 4) may not use saver "
        "(floor 5)",
        "src/scene/loader.cpp:2: includes settings/settings.h: scene (floor 3) may not use "
        "settings (floor 3)",
        "tools/qzl.cpp:1: includes startup/startup.h: tools (floor 6) may not use startup (floor "
        "6)",
    };
    EXPECT_EQ(found, expected);
}
