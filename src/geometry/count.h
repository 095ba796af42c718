// The counting pass: sizes the scene tables from the text before the statement pass.
#pragma once

// Walks the text store once and leaves in pointCount, elementCount and maxElementPoints the
// totals over all objects closed by "ENDOBJECT", including what copy blocks, rotations and
// drags will add (the object figures live in reader.objectPointCount/objectElementCount).
// The figures are 16-bit and wrap as the integer rule does (40000 gives -25536); a step of 0
// and a figure outside the 32-bit range are faults (LoadFault).
void countScene();
