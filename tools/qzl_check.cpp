// qzl check: what the loader does with each line of scene files, for their authors.
#include "tools/qzl.h"

#include "platform/platform.h"
#include "platform/size_text.h"
#include "records/display.h"
#include "saver/saver_mode.h"
#include "saver/scene_check.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qzl check [--json] [--size WxH] [--settings FILE] FILE...\n");
    return 2;
}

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

void put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

int qzlCheck(int argc, char** argv) {
    bool json = false;
    int width = 640, height = 480;
    std::string settingsFile;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!parseSize(argv[++i], 32767, width, height)) return usage();
        } else if (!std::strcmp(argv[i], "--settings") && i + 1 < argc) {
            settingsFile = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return usage();
    if (!settingsFile.empty() && !platform::fileExists(settingsFile)) {
        std::fprintf(stderr, "qzl check: %s: %s\n", settingsFile.c_str(),
                     notAFileText(settingsFile, "settings file").c_str());
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        // What scene preparation does before a load.
        setFitSize(width, height);
        if (settingsFile.empty())
            loadSettings();
        else
            loadSettingsFrom(settingsFile);
        const SceneCheck check = checkScene(file);
        for (const Finding& finding : check.findings)
            put(json ? findingJson(finding) : findingText(finding));
        put(json ? summaryJson(file, check) : summaryText(file, check));
        const int fileStatus =
            check.unusable ? 2 : (check.findings.empty() && !check.builtinObject ? 0 : 1);
        status = std::max(status, fileStatus);
    }
    return status;
}
