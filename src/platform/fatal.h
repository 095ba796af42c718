// The end of the program on an error that nothing can recover from.
#pragma once

#include <string>

// Shows the message in a message box captioned "QZ!Saver" and ends the program with exit
// code 1; with a refusal handler set, calls it instead.
[[noreturn]] void fatalError(const std::string& message);

// What fatalError calls in place of the box and the exit, for a fuzz target that reads damaged
// files one after another in one process: HANDLER must not return (it throws). Null (the
// default) restores the box and the exit.
using RefusalHandler = void (*)(const std::string& message);
void setRefusalHandler(RefusalHandler handler);

// fatalError for a file that is another user's link (platform::foreignLink): it is neither
// followed nor replaced.
[[noreturn]] void refuseForeignLink(const std::string& path);
