// qzl dump: the sample scenes as expected, and the run-wide state across several files.
//
// To make the expected outputs anew after a deliberate change, run this test program with
// QZ_UPDATE_DUMPS=1 and read the differences before committing them.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

const std::string data = QZ_TEST_DATA;
const std::string qzl = std::string(QZ_BINARY_DIR) + "/qzl";

// Standard output of qzl dump ARGS, run in DIR, which must exit with CODE; standard error goes
// to ERRORS.
std::string dump(const std::string& dir, const std::string& args, int code = 0,
                 const std::string& errors = "/dev/null") {
    const std::string command =
        "cd '" + dir + "' && '" + qzl + "' dump " + args + " 2>'" + errors + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, code) << args;
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QzlDump, SampleScenesMatchTheirExpectedOutput) {
    const bool update = std::getenv("QZ_UPDATE_DUMPS") != nullptr;
    for (const char* name : {"HOUSE", "GOBLET", "GLOBE", "ORION", "LOGO", "COPIES"}) {
        const std::string out = dump(QZ_SOURCE_DIR, std::string("samples/") + name + ".QZL");
        const std::string expected = data + "/dump/" + name + ".json";
        if (update) {
            std::ofstream(expected, std::ios::binary) << out;
            continue;
        }
        EXPECT_EQ(out, readAll(expected)) << name;
        EXPECT_NE(out.find("\"failed\":false"), std::string::npos) << name;
    }
}

TEST(QzlDump, OneStateForTheWholeRun) {
    TempDir dir;
    // Latin-1 names, quotes and control bytes; the distance is 1000 / 60 for 320 x 240. The first
    // element of the second file is named
    // after the last object of the first.
    dir.write("a.qzl", "BEGINOBJECT,Gr\xFC\xDF \"q\" \\\x01\r\nBEGINPLOT\r\nP,1,0,0\r\nQ,0,2,0\r\n"
                       "ENDPLOT\r\nBEGINLINE\r\nl,2,1,2\r\nENDLINE\r\nENDOBJECT\r\n");
    dir.write("b.qzl", "BEGINPLOT\r\nR,0,0,0.1\r\nS,3,0,0\r\nENDPLOT\r\nBEGINLINE\r\nm,2,1,2\r\n"
                       "ENDLINE\r\nENDOBJECT\r\n");
    const std::string out = dump(dir.path, "--size 320x240 a.qzl missing.qzl b.qzl", 1);
    const std::string a = out.substr(0, out.find('\n') + 1);
    EXPECT_EQ(a, "{\"file\":\"a.qzl\",\"failed\":false,\"pointCount\":2,\"elementCount\":1,"
                 "\"maxElementPoints\":38,\"planeCount\":0,\"solidMode\":false,"
                 "\"optionLineCount\":0,\"optionLines\":[],\"highlightName\":\"\","
                 "\"objectName\":\"Gr\xC3\xBC\xC3\x9F \\\"q\\\" \\\\\\u0001\","
                 "\"viewDistance\":16.666666666666668,\"perspective\":100,\"shadeReference\":300,"
                 "\"points\":[[\"P\",1,0,0,0],[\"Q\",0,2,0,0]],"
                 "\"elements\":[[\"Gr\xC3\xBC\xC3\x9F \\\"q\\\" \\\\\\u0001/l\",false,[0,0,0],"
                 "[1,2]]]}\n");
    // The missing file keeps the scene; the settings (and so the distance) start afresh.
    const size_t second = out.find('\n') + 1;
    const std::string missing = out.substr(second, out.find('\n', second) + 1 - second);
    EXPECT_NE(missing.find("\"file\":\"missing.qzl\""), std::string::npos);
    EXPECT_NE(missing.find("\"points\":[[\"P\",1,0,0,0]"), std::string::npos);
    EXPECT_NE(missing.find("\"viewDistance\":350"), std::string::npos);
    EXPECT_NE(out.find("[\"R\",0,0,0.1,0],[\"S\",3,0,0,0]"), std::string::npos);
    EXPECT_NE(out.find("[[\"Gr\xC3\xBC\xC3\x9F \\\"q\\\" \\\\\\u0001/m\""), std::string::npos);
}

TEST(QzlDump, ZeroSizesAndMissingFiles) {
    TempDir dir;
    dir.write("a.qzl", "BEGINPLOT\r\nP,1,0,0\r\nQ,0,1,0\r\nENDPLOT\r\nBEGINLINE\r\nl,2,1,2\r\n"
                       "ENDLINE\r\nENDOBJECT\r\n");
    // A zero-sized surface fits with the smallest scale: distance 100 x 10 / 0.000001.
    for (const char* size : {"0x0", "0x480", "640x0"}) {
        const std::string out = dump(dir.path, std::string("--size ") + size + " a.qzl");
        EXPECT_NE(out.find("\"pointCount\":2,"), std::string::npos) << size;
        EXPECT_NE(out.find("\"viewDistance\":1e+09,"), std::string::npos) << size;
    }
    dump(dir.path, "--size -1x0 a.qzl", 2);
    // A missing scene file keeps its output; a missing settings file gives none. Both fail and
    // say why.
    const struct {
        const char* args;
        const char* note;
        bool output;
    } missing[] = {
        {"none.qzl", "qzl dump: none.qzl: no such file\n", true},
        {"--settings none.dat a.qzl", "qzl dump: none.dat: no such settings file\n", false},
        // What is there but is not a file is named, and never read (a FIFO would block).
        {"fifo", "qzl dump: fifo: a FIFO, not a file\n", true},
        {"sub", "qzl dump: sub: a directory, not a file\n", true},
        {"/dev/zero", "qzl dump: /dev/zero: a device, not a file\n", true},
        {"--settings fifo a.qzl", "qzl dump: fifo: a FIFO, not a settings file\n", false},
    };
    ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path + "/sub");
    for (const auto& m : missing) {
        const std::string out = dump(dir.path, m.args, 1, "err.txt");
        EXPECT_EQ(out.find("\"failed\":false") != std::string::npos, m.output) << m.args;
        EXPECT_EQ(dir.read("err.txt"), m.note) << m.args;
    }
}

TEST(QzlDump, FailedLoadShowsTheBuiltInObject) {
    TempDir dir;
    dir.write("bad.qzl", "BEGINOBJECT,E\r\n=CENTER\r\nENDOBJECT\r\n");
    const std::string out = dump(dir.path, "bad.qzl");
    EXPECT_NE(out.find("\"failed\":true,\"pointCount\":53,\"elementCount\":22"), std::string::npos);
    EXPECT_NE(out.find("[\"Rahmen\",false,[0,0,0],[1,2,3,4,1]]"), std::string::npos);
}

} // namespace
