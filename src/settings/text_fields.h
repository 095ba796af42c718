// The field rules of the text files (marker file, parameter file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reads the field that starts at byte AT of CONTENTS and moves AT past its end. Fields are
// separated by line feeds and by commas that are not quoted; a trailing CR (before the line
// feed or the end of the text) is not part of the field, and a quoted field comes without
// its pair of quotes. False when the text ends before the field does; FIELD then holds what
// was there.
bool readField(std::string_view contents, size_t& at, std::string& field);

// The first field of CONTENTS. False when the text ends before the field is complete (no line
// feed and no comma).
bool readFirstField(std::string_view contents, std::string& field);

// Every field of CONTENTS in order. A last field without an ending is still a field when it
// holds anything.
std::vector<std::string> splitFields(std::string_view contents);

// FIELD as the text of one line that the field rules read back as FIELD: as it is when that
// holds, else in double quotes (a comma outside its own quotes, a leading quote). A field with
// quotes on both sides of a comma has no such text; it is given in double quotes.
std::string fieldText(const std::string& field);
