// Fuzz target: the text files a user or another program may have damaged. The input is read as
// each of them in turn, and whatever reads must also write and read back unchanged:
//   - the field rules alone, on the fuzzer's own buffer (it ends where the input does, so a
//     read past the end is a sanitizer report): every field, written as saveSettings writes
//     it, reads back whole;
//   - the parameter file: loadSettingsFrom refuses it or reads it; then saveSettings and a
//     second read give the same record, and a second save the same bytes;
//   - the marker file: readMarkerFile refuses it or gives a folder, which writeMarkerFile and
//     readMarkerFile give back (unless it begins with a double quote);
//   - win.ini: writeProfileString keeps the file's other lines, so writing one value, another
//     and the first again gives the bytes of the first write.
// A refusal (fatalError) is the readers' answer to a damaged file: here it throws instead of
// ending the process (setRefusalHandler).
#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/camera.h"
#include "records/settings.h"
#include "records/startup.h"
#include "settings/marker_file.h"
#include "settings/settings.h"
#include "settings/text_fields.h"
#include "target_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Refused {};

// The record as text: equal texts, equal records (the reals in hexadecimal, exact).
std::string recordText() {
    std::string out = std::to_string(settings.settingsFlags) + "|" + settings.highlightName + "|";
    char real[40];
    for (double r : {view.perspective, view.nearDepth, view.angleAlpha, view.angleBeta,
                     view.angleGamma, view.shiftX, view.viewDistance, view.shiftZ, view.zoom}) {
        std::snprintf(real, sizeof real, "%a,", r);
        out += real;
    }
    auto colour = [&](Rgb c) {
        out += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ";";
    };
    for (Rgb c : {settings.highlight, settings.lineColorOnDark, settings.lineColorOnLight})
        colour(c);
    for (const Rgb* pair : {settings.colorPairDarkA, settings.colorPairDarkB,
                            settings.colorPairLightA, settings.colorPairLightB})
        colour(pair[0]), colour(pair[1]);
    return out;
}

std::string fileText(const std::string& path) {
    const auto contents = platform::readFile(path);
    require(contents.has_value(), "a file just written can be read");
    return *contents;
}

void fieldRules(std::string_view bytes) {
    const std::vector<std::string> fields = splitFields(bytes);
    std::string first;
    readFirstField(bytes, first);
    require(fields.empty() ? first.empty() : first == fields[0],
            "the first field is the first of all fields");
    for (const std::string& field : fields) {
        const std::vector<std::string> back = splitFields(fieldText(field) + "\r\n");
        require(back.size() == 1 && back[0] == field, "a field's text reads back as the field");
    }
}

bool refused(void (*read)()) {
    try {
        read();
        return false;
    } catch (const Refused&) {
        return true;
    }
}

void parameterFile(const uint8_t* data, size_t size) {
    const std::string path = writeInputFile(parameterFileName, data, size);
    if (refused([] { loadSettingsFrom(parameterFilePath()); })) return;
    const std::string record = recordText();
    saveSettings();
    const std::string saved = fileText(path);
    require(!refused([] { loadSettingsFrom(parameterFilePath()); }),
            "a saved parameter file reads");
    require(recordText() == record, "a saved parameter file reads back as the record");
    saveSettings();
    require(fileText(path) == saved, "saving a saved parameter file changes nothing");
}

void markerFile(const uint8_t* data, size_t size) {
    writeInputFile(markerFileName, data, size);
    static std::string folder;
    if (refused([] { readMarkerFile(folder); })) return;
    const std::string read = folder;
    writeMarkerFile(read);
    require(!refused([] { readMarkerFile(folder); }), "a written marker file reads");
    // A folder that begins with a double quote is stored as entered, and read as quoted.
    require((!read.empty() && read.front() == '"') || folder == read,
            "the marker file gives back the folder written");
}

void profile(const uint8_t* data, size_t size) {
    const std::string path = writeInputFile("win.ini", data, size);
    auto write = [&](const char* value) {
        require(platform::writeProfileString("Qorvel-Show", "DEMOSTRING", value) ==
                    platform::FileStatus::done,
                "win.ini is written");
        return fileText(path);
    };
    const std::string once = write("C:\\SCENES\\");
    require(once.find("DEMOSTRING=C:\\SCENES\\\r\n") != std::string::npos,
            "win.ini holds the value written");
    write("D:\\,other\\");
    require(write("C:\\SCENES\\") == once, "win.ini keeps its other lines");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzTarget();
    setRefusalHandler([](const std::string&) { throw Refused{}; });
    // saveSettings writes the parameter file of the current directory when there is one.
    if (platform::fileExists(parameterFileName)) {
        std::fprintf(stderr, "fuzz: run this target from a folder without a %s\n",
                     parameterFileName);
        std::exit(2);
    }
    startup.windowsDirectory = fuzzFolder() + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fieldRules(std::string_view(reinterpret_cast<const char*>(data), size));
    settings = Settings{};
    parameterFile(data, size);
    markerFile(data, size);
    profile(data, size);
    return 0;
}
