// qzl gdi. (Placeholder until the subcommand lands.)
#include "tools/qzl.h"

#include <cstdio>

int qzlGdi(int, char**) {
    std::fprintf(stderr, "qzl gdi: not available yet\n");
    return 2;
}
