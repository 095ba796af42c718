// qzl check: exit status by outcome, the text and the JSON Lines forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the built qzl program through the shell and judges it from outside, by its exit status and
// standard output. The tests share one helper that starts the command, reads it to the end and
// decodes the status. Scene files come from the test data and the samples, at paths fixed when the
// tests are built.
const std::string data = std::string(QZ_TEST_DATA) + "/check/";
const std::string qzl = std::string(QZ_BINARY_DIR) + "/qzl";

// Standard output of qzl check ARGS; STATUS gets its exit status.
std::string check(const std::string& args, int& status) {
    // ARGS stands unquoted so that the shell splits it into several files and options; a path with
    // a space would fall apart.
    const std::string command = "'" + qzl + "' check " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int raw = pclose(pipe);
    // A program ended by a signal gives -1, which no test expects.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The statuses are 0 for no findings, 1 for findings and 2 for a file that cannot be used or a
// wrong call.
TEST(QzlCheck, ExitStatusTellsCleanFindingsAndUnusable) {
    const std::string samples = std::string(QZ_SOURCE_DIR) + "/samples/";
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {samples + "HOUSE.QZL " + samples + "GOBLET.QZL", 0},
        {data + "colour_range.qzl", 1},
        {data + "empty_scene.qzl", 1}, // the built-in object, without a line to blame
        {data + "load_fails.qzl", 2},
        {data + "no_such_file.qzl", 2},
        {samples + "HOUSE.QZL " + data + "colour_range.qzl", 1}, // the worst file counts
        {"", 2},                                                 // usage
    };
    for (const auto& c : cases) {
        int status = -1;
        check(c.args, status);
        EXPECT_EQ(status, c.status) << c.args;
    }
}

// The wrapped count is 40000 - 65536 = -25536.
TEST(QzlCheck, TextIsCompilerStyleWithTheLineAndASummary) {
    int status = -1;
    const std::string out = check(data + "wrapped_count.qzl", status);
    EXPECT_NE(out.find(data + "wrapped_count.qzl:2: warning: block of 40000 points: the count "
                              "wraps to -25536 (counts are 16-bit)"),
              std::string::npos)
        << out;
    // The scene line itself is quoted below its warning, indented by four spaces.
    EXPECT_NE(out.find("\n    BEGINPLOT,40000,STANDARD\n"), std::string::npos) << out;
    EXPECT_NE(out.find("shows the built-in object (the scene has 0 points and 0 elements)"),
              std::string::npos)
        << out;
}

TEST(QzlCheck, JsonGivesOneObjectPerFindingAndASummary) {
    int status = -1;
    const std::string out = check("--json " + data + "load_fails.qzl", status);
    EXPECT_EQ(status, 2);
    const size_t newline = out.find('\n');
    // Without this stop, npos + 1 would be 0 and the second part would be the whole output.
    ASSERT_NE(newline, std::string::npos);
    const std::string first = out.substr(0, newline);
    EXPECT_NE(first.find("\"line\":11,\"text\":\"=ALPHA ROTATE,0,360,0\",\"kind\":\"failure\","
                         "\"severity\":\"error\""),
              std::string::npos)
        << first;
    const std::string second = out.substr(newline + 1);
    EXPECT_NE(second.find("\"summary\":true"), std::string::npos) << second;
    EXPECT_NE(second.find("\"failed\":true"), std::string::npos) << second;
    // The first line end in the rest is also its last character, so the output is exactly two
    // lines: one finding and the summary.
    EXPECT_EQ(second.find('\n'), second.size() - 1) << second;
}

} // namespace
