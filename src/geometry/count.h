// The counting pass: sizes the scene tables from the text before the statement pass.
#pragma once

// Walks the text store once and leaves in pointCount, elementCount and maxElementPoints the
// totals over all objects closed by "ENDOBJECT", including what copy blocks, rotations and
// drags will add (the object figures live in reader.objectPointCount/objectElementCount).
// A step of 0 and a figure that passes 32767 are faults (LoadFault).
void countScene();
