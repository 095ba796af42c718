// The floors of the program: every #include of src/ and tools/ may reach only its own folder
// or a floor below it, and only the rooms that wrap a library name its headers.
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
    {"raster", 1},   {"platform", 2}, {"records", 3}, {"x11", 3},     {"wayland", 3}, {"scene", 4},
    {"geometry", 4}, {"settings", 4}, {"render", 5},  {"saver", 6},   {"config", 6},
    {"startup", 7},  {"tools", 7},
};

bool mayUse(const std::string& from, const std::string& to) {
    if (from == to) return true;
    if ((from == "scene" && to == "geometry") || (from == "geometry" && to == "scene")) return true;
    return floorOf.at(to) < floorOf.at(from);
}

// Headers of the libraries behind the program: the rasterizer names FreeType, fontconfig and
// libpng; the X backends name Xlib, and of them only the desktop backend the toolkit.
bool isToolkitHeader(const std::string& name) {
    return name.starts_with("FL/") || name.starts_with("X11/");
}
bool isRasterLibraryHeader(const std::string& name) {
    return name.starts_with("ft2build") || name.starts_with("freetype/") ||
           name.starts_with("fontconfig/") || name == "png.h";
}
// libwayland-client and the protocol headers wayland-scanner makes.
bool isWaylandHeader(const std::string& name) {
    return name.starts_with("wayland-client") || name.ends_with("-client-protocol.h");
}
bool isLibraryHeader(const std::string& name) {
    return isToolkitHeader(name) || isRasterLibraryHeader(name) || isWaylandHeader(name);
}

// Whether FILE of folder FROM may name the library header NAME.
bool mayName(const std::string& from, const std::string& file, const std::string& name) {
    if (isRasterLibraryHeader(name)) return from == "raster";
    if (isWaylandHeader(name)) return from == "wayland";
    if (from != "x11") return false;
    return !name.starts_with("FL/") || file.starts_with("desktop");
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

// The name INC includes, as from the source folder: a quoted name relative to the including
// file ("../saver/x.h" in src/render) is read from that file's folder, so it cannot slip by.
std::string includedName(const Include& inc) {
    if (!inc.name.starts_with("./") && !inc.name.starts_with("../")) return inc.name;
    const fs::path resolved = (fs::path(inc.file).parent_path() / inc.name).lexically_normal();
    const fs::path relative = resolved.lexically_relative("src");
    return relative.empty() || *relative.begin() == ".." ? resolved.generic_string()
                                                         : relative.generic_string();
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
                    if (!mayName(from, file, inc.name))
                        messages.push_back(where + "includes <" + inc.name +
                                           ">: only the rasterizer names its libraries, only "
                                           "the X backends Xlib, only the desktop one the "
                                           "toolkit");
                    continue;
                }
                const std::string name = includedName(inc);
                const size_t slash = name.find('/');
                if (slash == std::string::npos) continue; // system and generated headers
                const std::string to = name.substr(0, slash);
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
        {"src/render/depth.cpp", "#include \"./depth.h\"\n#include \"../saver/motion.h\"\n"},
        {"tools/qzl_dump.cpp", "#include \"../src/records/model.h\"\n#include \"qzl.h\"\n"},
        {"src/records/camera.cpp", "  #include <FL/Fl.H>\n"},
        {"src/platform/window.cpp", "#include <X11/Xlib.h>\n"},
        {"src/x11/desktop_x11.cpp", "#include <X11/Xlib.h>\n#include \"version.h\"\n"},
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
        "src/platform/window.cpp:1: includes <X11/Xlib.h>: only the rasterizer names its "
        "libraries, only the X backends Xlib, only the desktop one the toolkit",
        "src/records/camera.cpp:1: includes <FL/Fl.H>: only the rasterizer names its libraries, "
        "only the X backends Xlib, only the desktop one the toolkit",
        "src/render/depth.cpp:2: includes ../saver/motion.h: render (floor 5) may not use saver "
        "(floor 6)",
        "src/render/labels.cpp:3: includes saver/saver_mode.h: render (floor 5) may not use saver "
        "(floor 6)",
        "src/scene/loader.cpp:2: includes settings/settings.h: scene (floor 4) may not use "
        "settings (floor 4)",
        "tools/qzl.cpp:1: includes startup/startup.h: tools (floor 7) may not use startup (floor "
        "7)",
    };
    EXPECT_EQ(found, expected);
}
