// A scene file checked for its author.
#include "saver/scene_check.h"

#include "geometry/builtin.h"
#include "platform/platform.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "saver/saver_mode.h"
#include "scene/loader.h"

#include <algorithm>

namespace {

// Finds out what the saver would make of one scene file and words the result for its author.
// checkScene follows the saver's own choice: the built-in object for a missing or unaccepted file,
// otherwise a real load with its findings gathered. It works on the shared scene, keyframes and
// loadOutcome, so the scene that was in memory is replaced. The text functions after it read only
// their arguments, so their output stays right after a later load.
Finding fileFinding(const std::string& path, FindingKind kind, const std::string& message) {
    return Finding{path, 0, {}, kind, message};
}

// What the saver shows of the scene in memory.
std::string showsText(const SceneCheck& check, const std::string& why) {
    // Tested first, so the keyframe count has no say when the built-in object is shown. The reason
    // is used in this case only.
    if (check.builtinObject) return "the built-in object (" + why + ")";
    // The same limit as the saver's movie: a segment needs a start and a target, so a single
    // option line still tumbles.
    if (keyframes.optionLineCount >= 2)
        return "the scene, as a movie of " + std::to_string(keyframes.optionLineCount) +
               " keyframes";
    return "the scene, tumbling";
}

std::string counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

SceneCheck checkScene(const std::string& path) {
    SceneCheck check;
    std::string why;
    if (!platform::fileExists(path)) {
        check.unusable = check.builtinObject = true;
        const std::string kind = platform::fileKind(path);
        why = kind == "missing" ? "no such file" : kind + ", not a file";
        check.findings.push_back(fileFinding(path, FindingKind::failure, why));
        // buildDefaultObject fills only an empty scene. Without the reset, an earlier scene would
        // stay and its points would be counted below.
        resetScene();
        buildDefaultObject();
    } else if (!acceptedAsScene(path, firstLineOf(path))) {
        check.builtinObject = true;
        check.findings.push_back(fileFinding(
            path, FindingKind::builtin,
            "not taken for a scene file (its first line does not begin with BEGIN and its name "
            "does not end in QZL or TXT): the saver shows the built-in object instead"));
        why = "not a scene file";
        resetScene();
        buildDefaultObject();
    } else {
        std::vector<Finding>* listening = findingSink;
        // The list belongs to a local, so the sink must get its previous value back before the
        // return, or later findings would go to a dead object.
        findingSink = &check.findings;
        loadScene(path);
        findingSink = listening;
        check.unusable = loadOutcome.failed;
        check.builtinObject = loadOutcome.standIn;
        why =
            loadOutcome.failed ? "the load fails: " + loadOutcome.fault : loadOutcome.standInReason;
    }
    // File order; the findings on the file as a whole after those on its lines.
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
                     });
    check.points = scene.pointCount;
    check.elements = scene.elementCount;
    check.planes = scene.planeCount;
    check.shows = showsText(check, why);
    return check;
}

std::string findingText(const Finding& finding) {
    const char* severity = finding.kind == FindingKind::failure ? "error" : "warning";
    std::string text = finding.file;
    if (finding.line > 0) text += ":" + std::to_string(finding.line);
    text += std::string(": ") + severity + ": " + finding.message + "\n";
    if (finding.line > 0) text += "    " + finding.text + "\n";
    return text;
}

std::string summaryText(const std::string& path, const SceneCheck& check) {
    const size_t count = check.findings.size();
    return path + ": " + counted(check.points, "point") + ", " +
           counted(check.elements, "element") + ", " + counted(check.planes, "plane") + "; shows " +
           check.shows + "; " +
           (count == 0 ? std::string("no findings")
                       : std::to_string(count) + (count == 1 ? " finding" : " findings")) +
           "\n";
}
