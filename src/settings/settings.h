// The parameter file "3d_ini.dat": reading it into the settings record and the view, writing it.
#pragma once

#include "records/settings.h"

#include <string>

// The parameter file's name.
inline constexpr const char* parameterFileName = "3d_ini.dat";

// Where the parameter file is read and written: in the current directory when it is there
// (the modeller's), else in the Windows directory, where a saver that a host starts in any
// directory finds what the dialog wrote.
std::string parameterFilePath();

// Everything but settingsFlags back to its default, the view values included.
void setDefaultSettings();

// Reads the 45 values of "3d_ini.dat" (parameterFilePath) into the record and the view, or sets the
// defaults when the file is absent. A malformed file ends the program (fatalError) with a message
// that names the file and the field number.
void loadSettings();

// loadSettings with the parameter file at PATH instead (the tools' --settings option).
void loadSettingsFrom(const std::string& path);

// Writes the 45 values to "3d_ini.dat" (parameterFilePath), replacing the file atomically; value 45
// is "Kein Objekt" when the scene holds no points, else `sceneFilePath`. A file that already exists
// keeps every value but settingsFlags: they are read from it first. A file that cannot be written
// ends the program.
void saveSettings();

// The parameter file's number format: at most 15 significant digits, no trailing zeros or
// point, plain from 0.000001 to below 1e12, else "1.0E+012" form.
std::string formatNumber(double value);
