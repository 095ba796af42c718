// qzl dump. (Placeholder until the subcommand lands.)
#include "tools/qzl.h"

#include <cstdio>

int qzlDump(int, char**) {
    std::fprintf(stderr, "qzl dump: not available yet\n");
    return 2;
}
