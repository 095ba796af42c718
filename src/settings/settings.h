// The settings record and its parameter file "3d_ini.dat".
#pragma once

#include "platform/colour.h"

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

// The settings record (the nine view values live in `view`, render/camera.h). Set to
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

inline bool german() {
    return (settings.settingsFlags & flagGerman) != 0;
}

// The parameter file's name, opened in the current directory.
inline constexpr const char* parameterFileName = "3d_ini.dat";

// Everything but settingsFlags back to its default, the view values included.
void setDefaultSettings();

// Reads the 45 values of "3d_ini.dat" into the record and the view, or sets the defaults
// when the file is absent. A malformed file ends the program (fatalError) with a message
// that names the file and the field number.
void loadSettings();

// loadSettings with the parameter file at PATH instead (the tools' --settings option).
void loadSettingsFrom(const std::string& path);

// Writes the 45 values to "3d_ini.dat", replacing the file atomically; value 45 is
// "Kein Objekt" when the scene holds no points, else `sceneFilePath`. A file that already
// exists keeps every value but settingsFlags: they are read from it first. A file that
// cannot be written ends the program.
void saveSettings();

// The path of the scene file last loaded (value 45 of the parameter file).
extern std::string sceneFilePath;

// The parameter file's number format: at most 15 significant digits, no trailing zeros or
// point, plain from 0.000001 to below 1e12, else "1.0E+012" form.
std::string formatNumber(double value);
