// Copy blocks: shifted copies of the current object.
#pragma once

// Reads COPIES copy lines (name, dx, dy, dz) and the closing line with the reader's cursor
// and appends one shifted copy of the current object's points and elements per line; the
// object then holds COPIES + 1 times its points and elements. A count below 0 reads no copy
// lines and changes nothing, but still reads the closing line.
void copyObject(int copies);

// Element FROM's point list written as element TO (room made for it), each slot moved on by
// OFFSET points; returns TO's table index. The name, plane flag and colour are the caller's.
int copyShiftedElement(long long from, long long to, long long offset);
