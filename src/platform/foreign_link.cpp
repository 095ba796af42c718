// The refusal of a file that is another user's link. Apart from fatal.cpp, so that a program
// that puts its own fatalError in place of the library's (a fuzz target) still links.
#include "platform/fatal.h"

void refuseForeignLink(const std::string& path) {
    fatalError("The file " + path +
               " is a link that belongs to another user. It is not followed: nothing was read "
               "or written through it.");
}
