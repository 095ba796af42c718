// The qzl subcommands. Each gets its own argv with argv[0] the subcommand's name and
// returns the exit code.
#pragma once

#include <string>

int qzlDump(int argc, char** argv);
int qzlRender(int argc, char** argv);
int qzlGdi(int argc, char** argv);

// Why PATH, which is not a regular file, cannot be read as a NOUN: "no such NOUN", or what
// it is ("a directory, not a NOUN").
std::string notAFileText(const std::string& path, const std::string& noun = "file");
