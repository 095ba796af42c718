// qzl render. (Placeholder until the subcommand lands.)
#include "tools/qzl.h"

#include <cstdio>

int qzlRender(int, char**) {
    std::fprintf(stderr, "qzl render: not available yet\n");
    return 2;
}
