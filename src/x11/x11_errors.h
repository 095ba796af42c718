// X protocol errors caught around calls that may fail (a foreign window, a shared segment).
// Never included outside platform/.
#pragma once

#include <X11/Xlib.h>

namespace platform::internal {

// From now on X errors are recorded instead of going to the handler installed before.
// Calls do not nest.
void x11TrapErrors();

// Waits for the server to answer everything sent, puts the earlier handler back and returns
// the code of the first error recorded since x11TrapErrors (0: none).
int x11UntrapErrors(::Display* display);

} // namespace platform::internal
