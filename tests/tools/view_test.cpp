// qzl view without a display (the window itself is tested under Xvfb: tests/e2e/qzl_view.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const std::string qzl = std::string(QZ_BINARY_DIR) + "/qzl";

// qzl view starts the viewer program beside it; without a display that says so and exits 2.
TEST(QzlView, WithoutADisplayItSaysSoAndExitsTwo) {
    const std::string command = "env -u DISPLAY '" + qzl + "' view '" + QZ_SOURCE_DIR +
                                "/samples/HOUSE.QZL' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int raw = pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(out.find("qzl view: cannot open the X display"), std::string::npos) << out;
}

} // namespace
