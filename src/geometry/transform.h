// Move, scale, centre and drag statements on the current object.
#pragma once

// Adds (DX, DY, DZ) to every point of the current object.
void moveObject(double dx, double dy, double dz);

// Multiplies every point of the current object by (FX, FY, FZ), about the scene origin.
void scaleObject(double fx, double fy, double fz);

// Moves the current object so that the mean of its points is the origin. An object without
// points divides by zero: a fault.
void centreObject();

// Appends a copy of the current object moved by (DX, DY, DZ) and joins each point to its
// copy by a line, or (PLANES) each element segment to its copy by a plane of colour
// (RED, GREEN, BLUE).
void dragObject(double dx, double dy, double dz, double red, double green, double blue,
                bool planes);
