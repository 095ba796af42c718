// The keyframe list record.
#include "saver/keyframes.h"

Keyframes keyframes;

void resetKeyframes() {
    keyframes = Keyframes{};
}
