// The statement pass: one statement after another from the scene text into the tables.
#pragma once

#include <string>
#include <string_view>

// Resets the reader's cursor and object figures, planeCount and solidMode, reads every
// statement line of the text store and dispatches it (objects, OPTIONS, point, line, plane
// and copy blocks, "=" geometry statements); at the end sets pointCount and elementCount to
// the numbers read. Faults (LoadFault, std::bad_alloc) pass to the caller.
void parseStatements();

// Interprets one "=" statement line: upper-cases its keyword, reads a, b, c (and d, e, f
// when there are more fields) into reader.statementNumbers and calls the operation.
void runGeometryStatement(std::string_view line);

// The keyword upper-cased: a-z and the accented small letters of the Latin-1 code page.
std::string upperKeyword(std::string_view keyword);
