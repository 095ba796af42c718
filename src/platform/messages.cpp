// The saver window's message queue: a fixed ring, so posting never allocates.
#include "platform/messages.h"

namespace platform::internal {

namespace {

struct Message {
    MessageKind kind = MessageKind::mouse;
    int buttons = 0;
};

// Written by the backends' event handling (post) and the pump (take).
struct MessageQueue {
    static constexpr int capacity = 256;
    Message ring[capacity];
    int head = 0; // next to take
    int count = 0;
    int buttons = 0;           // at the most recent mouse message taken
    bool closePending = false; // a close request not yet taken
};

MessageQueue queue;

} // namespace

void postMessage(MessageKind kind, int buttons) {
    if (kind == MessageKind::close) {
        queue.closePending = true;
        return;
    }
    if (queue.count == MessageQueue::capacity) return;
    queue.ring[(queue.head + queue.count) % MessageQueue::capacity] = {kind, buttons};
    ++queue.count;
}

PumpResult takeMessage() {
    PumpResult result;
    result.closed = queue.closePending;
    queue.closePending = false;
    if (queue.count == 0) return result;
    const Message message = queue.ring[queue.head];
    queue.head = (queue.head + 1) % MessageQueue::capacity;
    --queue.count;
    if (message.kind == MessageKind::mouse) queue.buttons = message.buttons;
    result.keyPress =
        message.kind == MessageKind::keyDown || message.kind == MessageKind::character;
    result.buttons = queue.buttons;
    return result;
}

void clearMessages() {
    queue = MessageQueue{};
}

} // namespace platform::internal
