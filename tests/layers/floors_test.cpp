// The floors of the program: every #include of src/, tools/, web/, bench/ and fuzz/ may reach
// only its own folder or a floor below it, only the rooms that wrap a library name its
// headers, and the library of each floor in src/CMakeLists.txt depends only on lower floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Floors from the ground up. Folders on one floor do not use each other, except scene and
// geometry: the statements hand geometry work out and the geometry reads statement lines.
// The window backends x11 and wayland stand side by side on floor 3.
const std::map<std::string, int> floorOf = {
    {"raster", 1}, {"platform", 2}, {"records", 3},  {"x11", 3},    {"wayland", 3},
    {"scene", 4},  {"geometry", 4}, {"settings", 4}, {"render", 5}, {"saver", 6},
    {"config", 6}, {"startup", 7},  {"tools", 7},
};

// The browser build, the benchmarks and the fuzz targets stand beside the top floor: they may
// use the public headers of every floor.
const std::set<std::string> besideTheTop = {"web", "bench", "fuzz"};

// The platform's own headers, shared only with the window backends that fill its tables.
bool isPlatformPrivate(const std::string& name) {
    return name == "platform/internal.h" || name == "platform/window_backends.h";
}
bool mayUsePlatformPrivates(const std::string& from) {
    return from == "platform" || from == "x11" || from == "wayland";
}

bool mayUse(const std::string& from, const std::string& to) {
    if (from == to || besideTheTop.count(from)) return true;
    if ((from == "scene" && to == "geometry") || (from == "geometry" && to == "scene")) return true;
    return floorOf.at(to) < floorOf.at(from);
}

// Headers of the libraries behind the program: the rasterizer names FreeType, fontconfig and
// libpng; the X backends name Xlib, and of them only the desktop backend the toolkit; the
// Wayland backend names the Wayland client library, xkbcommon and its generated protocols.
bool isToolkitHeader(const std::string& name) {
    return name.starts_with("FL/") || name.starts_with("X11/");
}
bool isRasterLibraryHeader(const std::string& name) {
    return name.starts_with("ft2build") || name.starts_with("freetype/") ||
           name.starts_with("fontconfig/") || name == "png.h";
}
bool isWaylandHeader(const std::string& name) {
    return name.starts_with("wayland-") || name.starts_with("xkbcommon/") ||
           name.ends_with("-protocol.h");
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

// The folder a source file belongs to: "render" for src/render/x.cpp, "tools" for tools/,
// "web" for web/.
std::string folderOf(const std::string& relative) {
    const fs::path path(relative);
    auto part = path.begin();
    if (*part != "src") return part->string();
    return (++part)->string();
}

// The breach, if any, of the include INC.
std::string includeBreach(const Include& inc) {
    const std::string from = folderOf(inc.file);
    if (isLibraryHeader(inc.name)) {
        if (mayName(from, fs::path(inc.file).filename().string(), inc.name)) return "";
        return "includes <" + inc.name +
               ">: only the rasterizer names its libraries, only the X backends Xlib, only the "
               "desktop one the toolkit, only the Wayland backend Wayland";
    }
    const std::string name = includedName(inc);
    if (isPlatformPrivate(name) && !mayUsePlatformPrivates(from))
        return "includes " + inc.name +
               ": only platform and the window backends (x11, wayland) "
               "may use the platform's own headers";
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return ""; // system and generated headers
    const std::string to = name.substr(0, slash);
    if (!floorOf.count(to) || mayUse(from, to)) return "";
    return "includes " + inc.name + ": " + from + " (floor " + std::to_string(floorOf.at(from)) +
           ") may not use " + to + " (floor " + std::to_string(floorOf.at(to)) + ")";
}

// Every breach of the floors by an include in the tree at ROOT, one message each.
std::vector<std::string> includeBreaches(const fs::path& root) {
    std::vector<std::string> messages;
    for (const char* top : {"src", "tools", "web", "bench", "fuzz"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            for (const Include& inc : includesOf(root, entry.path())) {
                const std::string from = folderOf(inc.file);
                const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
                if (!floorOf.count(from) && !besideTheTop.count(from)) {
                    messages.push_back(where + "folder " + from + " has no floor");
                    break;
                }
                const std::string breach = includeBreach(inc);
                if (!breach.empty()) messages.push_back(where + breach);
            }
        }
    }
    return messages;
}

// One qz_floor(NAME DEPENDS ... SOURCES ...) of src/CMakeLists.txt.
struct FloorLibrary {
    std::string name;
    int line = 0;
    std::vector<std::string> depends;
    std::vector<std::string> sources;
};

// The qz_floor calls of the CMake file TEXT; a call may run over several lines.
std::vector<FloorLibrary> floorLibraries(const std::string& text) {
    std::vector<FloorLibrary> libraries;
    std::istringstream in(text);
    std::string line;
    FloorLibrary* open = nullptr;
    std::vector<std::string>* list = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        if (!open) {
            const size_t call = line.find("qz_floor(");
            if (call == std::string::npos || line.find_first_not_of(" \t") != call) continue;
            libraries.push_back({"", number, {}, {}});
            open = &libraries.back();
            list = nullptr;
            line = line.substr(call + 9);
        }
        const size_t close = line.find(')');
        std::istringstream words(line.substr(0, close));
        for (std::string word; words >> word;) {
            if (open->name.empty())
                open->name = word;
            else if (word == "DEPENDS")
                list = &open->depends;
            else if (word == "SOURCES")
                list = &open->sources;
            else if (list)
                list->push_back(word);
        }
        if (close != std::string::npos) open = nullptr;
    }
    return libraries;
}

// Every qz_floor in the CMake file at PATH whose DEPENDS names a library of its own floor or a
// higher one, and every library whose sources lie on more than one floor.
std::vector<std::string> dependsBreaches(const fs::path& path, const std::string& shown) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<FloorLibrary> libraries = floorLibraries(text.str());
    std::map<std::string, int> libraryFloor;
    std::vector<std::string> messages;
    for (const FloorLibrary& library : libraries) {
        std::set<int> floors;
        for (const std::string& source : library.sources) {
            const std::string folder = source.substr(0, source.find('/'));
            if (floorOf.count(folder)) floors.insert(floorOf.at(folder));
        }
        const std::string where = shown + ":" + std::to_string(library.line) + ": ";
        if (floors.size() == 1)
            libraryFloor[library.name] = *floors.begin();
        else
            messages.push_back(where + library.name + " has sources on " +
                               std::to_string(floors.size()) + " floors");
    }
    for (const FloorLibrary& library : libraries) {
        if (!libraryFloor.count(library.name)) continue;
        const int floor = libraryFloor.at(library.name);
        for (const std::string& dependency : library.depends) {
            if (!libraryFloor.count(dependency) || libraryFloor.at(dependency) < floor) continue;
            messages.push_back(shown + ":" + std::to_string(library.line) + ": " + library.name +
                               " (floor " + std::to_string(floor) + ") depends on " + dependency +
                               " (floor " + std::to_string(libraryFloor.at(dependency)) +
                               "): a library may depend only on the floors below it");
        }
    }
    return messages;
}

// Every breach of the floors in the tree at ROOT: its includes and its libraries.
std::vector<std::string> breaches(const fs::path& root) {
    std::vector<std::string> messages = includeBreaches(root);
    for (std::string& message : dependsBreaches(root / "src/CMakeLists.txt", "src/CMakeLists.txt"))
        messages.push_back(message);
    return messages;
}

} // namespace

TEST(Floors, EveryIncludeAndEveryLibraryReachOnlyTheirOwnFloorOrBelow) {
    const std::vector<std::string> found = breaches(QZ_SOURCE_DIR);
    std::string report;
    for (const std::string& message : found)
        report += message + "\n";
    EXPECT_TRUE(found.empty()) << "the floors are breached:\n" << report;
}

// A tree with one breach of each kind: each is reported with its file and line, and the
// allowed includes and dependencies beside them are not.
TEST(Floors, UpwardSidewaysPrivateAndLibraryBreachesAreReported) {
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
        {"src/raster/gdi_text.cpp", "#include <ft2build.h>\n#include \"platform/platform.h\"\n"},
        {"src/platform/window.cpp", "#include <X11/Xlib.h>\n"},
        {"src/platform/backend.cpp",
         "#include \"platform/window_backends.h\"\n#include \"x11/desktop.h\"\n"},
        {"src/x11/desktop_x11.cpp",
         "#include <X11/Xlib.h>\n#include \"version.h\"\n"
         "#include \"platform/internal.h\"\n#include \"render/frame.h\"\n"},
        {"src/wayland/window.cpp",
         "#include <wayland-client.h>\n#include \"xdg-shell-client-protocol.h\"\n"
         "#include \"platform/window_backends.h\"\n#include \"x11/x11_present.h\"\n"},
        {"tools/qzl.cpp", "#include \"startup/startup.h\"\n#include \"tools/qzl.h\"\n"},
        {"web/glue.cpp", "#include \"startup/startup.h\"\n#include \"platform/internal.h\"\n"},
        {"bench/gdi_fill.cpp", "#include \"../src/raster/gdi.h\"\n#include <X11/Xlib.h>\n"},
        {"fuzz/load_scene.cpp", "#include \"scene/loader.h\"\n#include \"tools/qzl.h\"\n"},
        {"src/CMakeLists.txt",
         "qz_floor(qz_raster DEPENDS m SOURCES raster/gdi_text.cpp)\n"
         "# qz_floor(qz_platform DEPENDS qz_render)\n"
         "qz_floor(qz_platform DEPENDS qz_raster SOURCES platform/window.cpp)\n"
         "qz_floor(qz_records DEPENDS qz_platform\n    qz_render SOURCES\n    records/camera.cpp)\n"
         "qz_floor(qz_x11 DEPENDS qz_records SOURCES x11/desktop_x11.cpp)\n"
         "qz_floor(qz_scene DEPENDS qz_records SOURCES scene/loader.cpp geometry/count.cpp)\n"
         "qz_floor(qz_render DEPENDS qz_scene SOURCES render/depth.cpp)\n"
         "qz_floor(qz_saver DEPENDS qz_render SOURCES saver/motion.cpp tools/qzl.cpp)\n"},
    };
    for (const auto& f : files) {
        fs::create_directories((root / f.file).parent_path());
        std::ofstream(root / f.file) << f.text;
    }
    std::vector<std::string> found = breaches(root);
    fs::remove_all(root);
    std::sort(found.begin(), found.end());
    const std::string libraries = ">: only the rasterizer names its libraries, only the X backends "
                                  "Xlib, only the desktop one the toolkit, only the Wayland "
                                  "backend Wayland";
    const std::vector<std::string> expected = {
        "bench/gdi_fill.cpp:2: includes <X11/Xlib.h" + libraries,
        "src/CMakeLists.txt:10: qz_saver has sources on 2 floors",
        "src/CMakeLists.txt:4: qz_records (floor 3) depends on qz_render (floor 5): a library "
        "may depend only on the floors below it",
        "src/CMakeLists.txt:7: qz_x11 (floor 3) depends on qz_records (floor 3): a library may "
        "depend only on the floors below it",
        "src/platform/backend.cpp:2: includes x11/desktop.h: platform (floor 2) may not use x11 "
        "(floor 3)",
        "src/platform/window.cpp:1: includes <X11/Xlib.h" + libraries,
        "src/raster/gdi_text.cpp:2: includes platform/platform.h: raster (floor 1) may not use "
        "platform (floor 2)",
        "src/records/camera.cpp:1: includes <FL/Fl.H" + libraries,
        "src/render/depth.cpp:2: includes ../saver/motion.h: render (floor 5) may not use saver "
        "(floor 6)",
        "src/render/labels.cpp:3: includes saver/saver_mode.h: render (floor 5) may not use saver "
        "(floor 6)",
        "src/scene/loader.cpp:2: includes settings/settings.h: scene (floor 4) may not use "
        "settings (floor 4)",
        "src/wayland/window.cpp:4: includes x11/x11_present.h: wayland (floor 3) may not use x11 "
        "(floor 3)",
        "src/x11/desktop_x11.cpp:4: includes render/frame.h: x11 (floor 3) may not use render "
        "(floor 5)",
        "tools/qzl.cpp:1: includes startup/startup.h: tools (floor 7) may not use startup (floor "
        "7)",
        "web/glue.cpp:2: includes platform/internal.h: only platform and the window backends "
        "(x11, wayland) may use the platform's own headers",
    };
    EXPECT_EQ(found, expected);
}
