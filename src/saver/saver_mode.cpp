// Saver mode: DEMO.QZL without a time limit, else a random scene of the folder every 30 s.
#include "saver/saver_mode.h"

#include "geometry/builtin.h"
#include "platform/platform.h"
#include "records/display.h"
#include "records/options.h"
#include "records/startup.h"
#include "saver/animation.h"
#include "saver/signals.h"
#include "scene/loader.h"
#include "settings/marker_file.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

Playlist playlist;

void resetPlaylist() {
    playlist = Playlist{};
}

namespace {

// Files larger than this are not read for their first line; their name decides.
constexpr long long firstLineReadLimit = 64ll << 20;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The playlist's generator: QZSAVER_SEED when set, else fixed headless (repeatable runs)
// and the time in seconds on a desktop. Instances a host starts together on its monitors get
// the same numbers, and each adds its monitor's place (pickScene), so that neighbouring
// monitors never show the same scene at the same time.
std::mt19937& generator() {
    static std::mt19937 engine = [] {
        if (const char* seed = std::getenv("QZSAVER_SEED"); seed && *seed)
            return std::mt19937(uint32_t(std::strtoul(seed, nullptr, 10)));
        if (platform::headless()) return std::mt19937(1);
        return std::mt19937(uint32_t(std::time(nullptr)));
    }();
    return engine;
}

// A uniformly distributed playlist entry, 1..sceneFileCount: the generator's choice moved on
// by the monitor's place, wrapping.
int16_t pickScene() {
    std::uniform_int_distribution<int> pick(0, playlist.sceneFileCount - 1);
    const int shifted = (pick(generator()) + platform::monitorIndex()) % playlist.sceneFileCount;
    return int16_t(shifted + 1);
}

// The no-file message in the current language, the folder between double quotes.
void reportNoSceneFile() {
    const std::string& folder = startup.sceneFolder;
    platform::messageBox(
        byLanguage("Neither file 'DEMO.QZL' nor alternative files in path \"" + folder +
                       "\" found.",
                   "Weder Datei 'DEMO.QZL' noch alternative QZL-Dateien im Pfad \"" + folder +
                       "\" gefunden."),
        byLanguage("QZdemo! Message", "QZdemo! Meldung"));
}

// Second search: the marker file's folder again, cut after its last "/" (its parent, when
// it was written without a trailing "/").
void listParentFolder() {
    std::string folder;
    if (!readMarkerFile(folder)) return;
    if (const size_t slash = folder.rfind('/'); slash != std::string::npos)
        folder.resize(slash + 1);
    startup.sceneFolder = folder;
    listSceneFiles(startup.sceneFolder + "*.QZL");
}

// The demo file once; hosted, again and again until the host ends the saver.
void playDemo() {
    playlist.sceneFiles = {std::string(), startup.sceneFolder + "DEMO.QZL"};
    playlist.sceneFileCount = 1;
    playlist.sceneIndex = 1;
    do {
        prepareScene(playlist.sceneFiles[1]);
    } while (!playScene(false, 0) && platform::hosted());
}

// Hosted and no scene file in the folder: the installed samples instead. False when there
// are none either.
bool listSamples() {
    const std::string samples = platform::installedSamplesFolder() + "/";
    if (samples == startup.sceneFolder || listSceneFiles(samples + "*.QZL") == 0) return false;
    startup.sceneFolder = samples;
    return true;
}

// Hosted without any scene file: the built-in object for as long as the host lets the saver
// run (a host shows a saver that ends by itself as crashed).
void playBuiltInObject() {
    playlist.sceneIndex = 0;
    do {
        prepareScene(std::string());
    } while (!playScene(true, platform::tickCount()));
}

} // namespace

std::string firstLineOf(const std::string& path) {
    if (platform::fileLength(path) > firstLineReadLimit) return {};
    const auto contents = platform::readFile(path);
    if (!contents) return {};
    std::string line = contents->substr(0, contents->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int listSceneFiles(const std::string& pattern) {
    std::vector<std::string> found = platform::findFiles(pattern);
    if (found.size() > size_t(maxSceneFiles)) found.resize(maxSceneFiles);
    playlist.sceneFiles.assign(1, std::string());
    playlist.sceneFiles.insert(playlist.sceneFiles.end(), found.begin(), found.end());
    playlist.sceneFileCount = int16_t(found.size());
    return playlist.sceneFileCount;
}

bool acceptedAsScene(const std::string& path, const std::string& firstLine) {
    const size_t first = firstLine.find_first_not_of(' ');
    if (first != std::string::npos && firstLine.compare(first, 5, "BEGIN") == 0) return true;
    const std::string ending = upper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
    return ending == "QZL" || ending == "TXT" || path.find('.') == std::string::npos;
}

void prepareScene(const std::string& path) {
    int width, height;
    platform::clientSize(width, height);
    setFitSize(width, height);
    loadSettings();
    if (platform::fileExists(path) && acceptedAsScene(path, firstLineOf(path)))
        loadScene(path);
    else
        buildDefaultObject(); // only fills an empty scene
}

void runSaver() {
    platform::pumpOneMessage();
    if (platform::fileExists(startup.sceneFolder + "demo.qzl")) return playDemo();

    listSceneFiles(startup.sceneFolder + "*.QZL");
    // A folder given on the command line is the folder: no second search in the marker's.
    if (playlist.sceneFileCount == 0 && options.folder.empty()) listParentFolder();
    if (playlist.sceneFileCount == 0) {
        reportNoSceneFile();
        if (!platform::hosted()) return;
        if (!listSamples()) return playBuiltInObject();
    }

    for (bool stop = false; !stop;) {
        playlist.sceneIndex = pickScene();
        prepareScene(startup.sceneFolder + playlist.sceneFiles[playlist.sceneIndex]);
        stop = playScene(true, platform::tickCount());
    }
}
