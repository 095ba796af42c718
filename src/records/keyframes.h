// The keyframe list: the option lines of the last scene file with an OPTIONS block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Written by the loader's OPTIONS extraction; read by the movie playback. Entry 0 of
// optionLines is unused; lines 1..optionLineCount are stored without their line end.
struct Keyframes {
    uint8_t optionLineCount = 0;
    std::vector<std::string> optionLines{std::string()};
};

extern Keyframes keyframes;

void resetKeyframes();
