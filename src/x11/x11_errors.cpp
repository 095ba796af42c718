// X protocol errors caught around calls that may fail.
#include "x11/x11_errors.h"

namespace platform::internal {

namespace {

XErrorHandler earlierHandler = nullptr;
int firstError = 0;

int recordError(::Display*, XErrorEvent* error) {
    if (firstError == 0) firstError = error->error_code;
    return 0;
}

} // namespace

void x11TrapErrors() {
    firstError = 0;
    earlierHandler = XSetErrorHandler(recordError);
}

int x11UntrapErrors(::Display* display) {
    XSync(display, False);
    XSetErrorHandler(earlierHandler);
    earlierHandler = nullptr;
    return firstError;
}

} // namespace platform::internal
