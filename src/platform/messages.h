// The saver window's message queue, shared by both backends; never included outside platform/.
#pragma once

#include "platform/platform.h"

namespace platform::internal {

// The kinds of window message the saver looks at. A key press of a character key arrives as
// key-down, character and key-up, as the original system delivers it. `close` is the window
// manager's close request.
enum class MessageKind { keyDown, character, keyUp, mouse, close };

// Queues one message for the saver window. BUTTONS (1 left, 2 right, 4 middle) is the set of
// buttons down at a mouse message, ignored for the others. The queue holds 256 messages;
// further ones are dropped until the pump takes some. A close request is never dropped: the
// next take reports it, whatever else it takes.
void postMessage(MessageKind kind, int buttons = 0);

// Takes the oldest message: a key-down or character message is a key press; the button
// state is the one of the most recent mouse message taken. An empty queue gives {}.
PumpResult takeMessage();

// Empties the queue and forgets the button state (a new saver window).
void clearMessages();

} // namespace platform::internal
