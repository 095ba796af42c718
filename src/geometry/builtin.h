// The built-in object: a frame with the characters 3, - and D standing in it.
#pragma once

// Fills the scene with the built-in object when it has no points or no elements (53 points,
// 22 polylines, fitted to the screen); leaves a scene with both untouched.
void buildDefaultObject();
