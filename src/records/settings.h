// The settings record: flags, highlight, line colours and colour pairs.
#pragma once

#include "raster/colour.h"

#include <cstdint>
#include <string>

// Settings flag bits.
enum : uint32_t {
    flagDarkBackground = 0x02,
    flagPoints = 0x08,
    flagGerman = 0x10,
    flagSolid = 0x20,
    flagShading = 0x40,
    flagCombine = 0x80,
    flagLabels = 0x200,
};

inline constexpr uint32_t defaultSettingsFlags = 0x17A;

// The settings record (the nine view values live in `view`, records/camera.h). Set to
// defaults at start; reloaded by loadSettings before every scene in saver mode; a scene's
// "FIND," line replaces highlightName.
struct Settings {
    uint32_t settingsFlags = defaultSettingsFlags;
    std::string highlightName;
    Rgb highlight{128, 0, 128};
    Rgb lineColorOnDark{255, 255, 0};
    Rgb lineColorOnLight{0, 0, 0};
    Rgb colorPairDarkA[2] = {{64, 32, 0}, {0, 0, 64}};
    Rgb colorPairDarkB[2] = {{64, 32, 0}, {0, 64, 0}};
    Rgb colorPairLightA[2] = {{0, 192, 192}, {192, 0, 0}};
    Rgb colorPairLightB[2] = {{0, 192, 0}, {192, 0, 0}};
};

extern Settings settings;

// True when the texts shown to people are German (bit 0x10 of settingsFlags).
inline bool german() {
    return (settings.settingsFlags & flagGerman) != 0;
}

// The text of the current language: GERMAN when german(), else ENGLISH. Every text in both
// languages is chosen through here when it is shown.
template <typename Text> Text byLanguage(Text english, Text german) {
    return ::german() ? german : english;
}

// The path of the scene file last loaded (value 45 of the parameter file).
extern std::string sceneFilePath;
