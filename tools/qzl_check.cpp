// qzl check: what the loader does with each line of scene files, for their authors.
#include "tools/qzl.h"

#include "records/display.h"
#include "saver/saver_mode.h"
#include "saver/scene_check.h"
#include "settings/settings.h"
#include "tools/file_options.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qzl check [--json] [--size WxH] [--settings FILE] FILE...\n");
    return 2;
}

// The severity is derived from the kind alone: FindingKind::failure gives "error", every other
// kind "warning".
std::string findingJson(const Finding& finding) {
    std::string out = "{\"file\":";
    putJsonString(out, finding.file);
    out += ",\"line\":" + std::to_string(finding.line) + ",\"text\":";
    putJsonString(out, finding.text);
    out += ",\"kind\":";
    putJsonString(out, findingKindName(finding.kind));
    out += ",\"severity\":";
    putJsonString(out, finding.kind == FindingKind::failure ? "error" : "warning");
    out += ",\"message\":";
    putJsonString(out, finding.message);
    return out + "}\n";
}

// The "summary" key tells a reader of the output this object from the finding objects, which lack
// it; both kinds share the "file" key.
std::string summaryJson(const std::string& path, const SceneCheck& check) {
    std::string out = "{\"file\":";
    putJsonString(out, path);
    out += ",\"summary\":true,\"points\":" + std::to_string(check.points) +
           ",\"elements\":" + std::to_string(check.elements) +
           ",\"planes\":" + std::to_string(check.planes) +
           ",\"builtinObject\":" + (check.builtinObject ? "true" : "false") +
           ",\"failed\":" + (check.unusable ? "true" : "false") + ",\"shows\":";
    putJsonString(out, check.shows);
    out += ",\"findings\":" + std::to_string(check.findings.size());
    return out + "}\n";
}

// Writes by length, so a percent sign or a zero byte in the text comes out unchanged.
void put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

// Prints the findings of each file, then its summary. A bad command line or an unreadable settings
// file returns 2 before any scene is checked.
int qzlCheck(int argc, char** argv) {
    FileOptions o;
    if (!parseFileOptions(argc, argv, true, 1, o)) return usage();
    if (!settingsFileReadable("qzl check", o.settingsFile)) return 2;
    int status = 0;
    for (const std::string& file : o.files) {
        // What scene preparation does before a load.
        setFitSize(o.width, o.height);
        // Loaded again for every file, since a scene load can replace the settings and the next
        // file must not start from them.
        if (o.settingsFile.empty())
            loadSettings();
        else
            loadSettingsFrom(o.settingsFile);
        const SceneCheck check = checkScene(file);
        for (const Finding& finding : check.findings)
            put(o.json ? findingJson(finding) : findingText(finding));
        put(o.json ? summaryJson(file, check) : summaryText(file, check));
        // Per file: 2 when unusable, 1 for any finding or the built-in object, else 0. The command
        // returns the worst: files giving 1, 2 and 0 return 2, and a later good file does not
        // lower it.
        const int fileStatus =
            check.unusable ? 2 : (check.findings.empty() && !check.builtinObject ? 0 : 1);
        status = std::max(status, fileStatus);
    }
    return status;
}
