// The end of the program on an error that nothing can recover from.
#include "platform/fatal.h"

#include "platform/platform.h"

#include <cstdlib>

namespace {

RefusalHandler refusalHandler = nullptr;

} // namespace

void setRefusalHandler(RefusalHandler handler) {
    refusalHandler = handler;
}

void fatalError(const std::string& message) {
    if (refusalHandler) refusalHandler(message);
    platform::messageBox(message, "QZ!Saver");
    std::exit(1);
}

void refuseForeignLink(const std::string& path) {
    fatalError("The file " + path +
               " is a link that belongs to another user. It is not followed: nothing was read "
               "or written through it.");
}
