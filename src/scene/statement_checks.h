// Findings on geometry statements, for a listening tool (scene/findings.h).
#pragma once

#include <string_view>

// Reports what the "=" statement with upper-cased KEYWORD and TEXT (the line after its "=")
// will do silently: an unknown keyword, numbers that are missing or not numbers, a sweep or
// drag that adds nothing or a great deal. Reads the current object's figures; changes nothing.
void checkGeometryStatement(std::string_view keyword, std::string_view text);
