// The qzl subcommands. Each gets its own argv with argv[0] the subcommand's name and
// returns the exit code.
#pragma once

#include <string>
#include <string_view>

int qzlDump(int argc, char** argv);
int qzlRender(int argc, char** argv);
int qzlGdi(int argc, char** argv);
int qzlCheck(int argc, char** argv);
// qzl view: starts the viewer program (qzl-view, beside qzl or in libexec/qzsaver) with the
// same arguments; qzl itself links no toolkit.
int qzlView(int argc, char** argv);
// The viewer itself, the whole of qzl-view.
int runViewer(int argc, char** argv);

// Appends TEXT to OUT as a JSON string: every byte is the code point of the same value
// (Latin-1), written in UTF-8.
void putJsonString(std::string& out, std::string_view text);

// Why PATH, which is not a regular file, cannot be read as a NOUN: "no such NOUN", or what
// it is ("a directory, not a NOUN").
std::string notAFileText(const std::string& path, const std::string& noun = "file");
