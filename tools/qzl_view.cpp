// qzl view: a scene played in a window with an author's controls.
#include "tools/qzl.h"

#include <cstdio>

int qzlView(int, char**) {
    std::fprintf(stderr, "qzl view: not built yet\n");
    return 2;
}
