// Runs the qzsaver program headless and collects what it reports.
#include "saver/saver_run.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace {

// The text goes between single quotes unescaped, so it must not contain a single quote itself.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Sorts the log's lines by prefix, which must stand at the very start of the line. Each list keeps
// the order of the log; other lines stay in run.log only.
void collect(SaverRun& run) {
    std::istringstream lines(run.log);
    const std::pair<std::string, std::vector<std::string>*> kinds[] = {
        {"caption: ", &run.captions}, {"message: ", &run.messages}, {"progress: ", &run.progress}};
    for (std::string line; std::getline(lines, line);)
        for (const auto& [prefix, into] : kinds)
            if (line.rfind(prefix, 0) == 0) into->push_back(line.substr(prefix.size()));
}

} // namespace

SaverFolder::SaverFolder() {
    std::filesystem::create_directories(windows);
    std::filesystem::create_directories(scenes);
    std::filesystem::create_directories(current);
    // The scene folder's path ends in a slash, so the search takes in the whole folder; a text
    // ending in "NEW" would limit it to names beginning that way.
    marker(scenes + "\r\n");
}

void SaverFolder::marker(const std::string& text) const {
    root.write("win/qz!saver.inf", text);
}

void SaverFolder::scene(const std::string& name, const std::string& dataName) const {
    std::filesystem::copy_file(std::string(QZ_TEST_DATA) + "/saver/" + dataName, scenes + name,
                               std::filesystem::copy_options::overwrite_existing);
}

SaverRun SaverFolder::run(const std::string& script,
                          const std::vector<std::pair<std::string, std::string>>& env,
                          const std::string& args) const {
    root.write("script.txt", script);
    const std::string capture = root.path + "/capture";
    // Captures of an earlier run in the same folder would be counted again below, so a test must
    // read its images before the next run.
    std::filesystem::remove_all(capture);
    std::filesystem::create_directories(capture);
    std::string command = "cd " + quoted(current) + " && env QZSAVER_DISPLAY=headless" +
                          " QZSAVER_SCREEN=64x64 QZSAVER_WINDIR=" + quoted(windows) +
                          " QZSAVER_SCRIPT=" + quoted(root.path + "/script.txt") +
                          " QZSAVER_CAPTURE=" + quoted(capture) + " QZSAVER_MAX_FRAMES=5000";
    // These come after the defaults in the env command, and the last setting of a name wins:
    // QZSAVER_MAX_FRAMES=12 replaces the 5000.
    for (const auto& [name, value] : env)
        command += " " + name + "=" + quoted(value);
    command += " " + quoted(std::string(QZ_BINARY_DIR) + "/qzsaver") + " " + args + " 2>" +
               quoted(root.path + "/stderr.txt") + " </dev/null";
    SaverRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = root.read("stderr.txt");
    collect(run);
    // Only names that begin with "frame-" count; "output1-frame-000001.png" belongs to another
    // monitor and is passed over.
    for (const auto& entry : std::filesystem::directory_iterator(capture))
        if (entry.path().filename().string().rfind("frame-", 0) == 0) ++run.frames;
    return run;
}
