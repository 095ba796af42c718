// The qzl subcommands. Each gets its own argv with argv[0] the subcommand's name and
// returns the exit code.
#pragma once

int qzlDump(int argc, char** argv);
int qzlRender(int argc, char** argv);
int qzlGdi(int argc, char** argv);
