// The point and element blocks of a scene file: their lines become points and elements.
#pragma once

#include <string_view>

// The point block whose header line is HEADER (*BEGINPLOT,n,type*): reads n point lines
// and the closing line with the reader's cursor.
void readPointBlock(std::string_view header);

// The line (PLANES false) or plane element block whose header line is HEADER: reads n
// element lines and the closing line with the reader's cursor.
void readElementBlock(std::string_view header, bool planes);
