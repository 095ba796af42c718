// The end of the program on an error that nothing can recover from.
#pragma once

#include <string>

// Shows the message in a message box captioned "QZ!Saver" and ends the program with exit
// code 1.
[[noreturn]] void fatalError(const std::string& message);

// fatalError for a file that is another user's link (platform::foreignLink): it is neither
// followed nor replaced.
[[noreturn]] void refuseForeignLink(const std::string& path);
