// The field rules of the text files (marker file, parameter file).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads the field that starts at byte AT of CONTENTS and moves AT past its end. A field ends
// at a line feed or at a comma outside double quotes; a CR before the line feed (or before
// the end of the text) is dropped, and a field that starts with a double quote loses it and
// its closing one. False when the text ends before the field does; FIELD then holds what
// was there.
bool readField(const std::string& contents, size_t& at, std::string& field);

// The first field of CONTENTS. False when the text ends before the field is complete (no line
// feed and no comma).
bool readFirstField(const std::string& contents, std::string& field);

// Every field of CONTENTS in order. A last field without an ending is still a field when it
// holds anything.
std::vector<std::string> splitFields(const std::string& contents);
