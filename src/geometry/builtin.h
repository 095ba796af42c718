// The built-in object: an upright frame holding the letters 3, - and D.
#pragma once

// Fills the scene with the built-in object when it has no points or no elements (53 points,
// 22 polylines, fitted to the screen); leaves a scene with both untouched.
void buildDefaultObject();
