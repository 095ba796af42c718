// Rotation statements: line and plane sweeps about one axis, meridians, TURN.
#pragma once

enum class Axis { x, y, z };

// The line form of a rotation about AXIS from START to END in steps of STEP (degrees):
// appends a rotated copy of the current object's points and elements for every step angle,
// then one meridian per point. A step of 0 or more than 1,000,000 steps is a fault; an
// object with neither points nor elements is left alone.
void sweepLines(Axis axis, double start, double end, double step);

// The plane form: four-cornered planes of colour (RED, GREEN, BLUE) between neighbouring
// rings; an open sweep (END - START < 360) also gets end elements on the last ring, a full
// turn loses the object's own elements. Faults as sweepLines.
void sweepPlanes(Axis axis, double start, double end, double step, double red, double green,
                 double blue);

// One polyline through each point of the current object and its copies in the rings that
// the last sweepLines made (appended after the object's elements and their copies).
void addMeridians(double start, double end, double step);

// Rotates the current object's points in place about x by ALPHA, then y by BETA, then z by
// GAMMA (degrees).
void turnObject(double alpha, double beta, double gamma);
