// The keyframe list record.
#include "records/keyframes.h"

Keyframes keyframes;

void resetKeyframes() {
    keyframes = Keyframes{};
}
