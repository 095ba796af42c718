// The qzsaver program entry.
#include "startup/startup.h"

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}
