// The view state and the computations on it: trig cache, rotation, projection, fit.
#pragma once

// The view. The nine loaded values come from the parameter file (loadSettings); the saver's
// display preparation and animation change angles, distance and shifts between frames; the
// renderer writes the per-frame constants. The reader and rotation statements borrow the
// degree angles and restore them.
struct ViewState {
    double perspective = 100;
    double nearDepth = 0;
    double angleAlpha = 0, angleBeta = 0, angleGamma = 0; // degrees
    double alphaRad = 0, betaRad = 0, gammaRad = 0;       // radians, for the renderer
    double shiftX = 0;
    double viewDistance = 350;
    double shiftZ = -1;
    double zoom = 10;
    double cosAlpha = 1, cosBeta = 1, cosGamma = 1;
    double sinAlpha = 0, sinBeta = 0, sinGamma = 0;
    double screenCentreX = 0, screenCentreY = 0, projectionScale = 0;
    double shadeReference = 300;
};

extern ViewState view;

inline constexpr double pi = 3.141592653589793;

// Degrees to radians: multiply by pi first, then divide by 180.
inline double radians(double degrees) {
    return degrees * pi / 180;
}

// Resets the view to its defaults (tests).
void resetView();

// Fills the trig cache from the degree angles / from the radian angles.
void setTrigFromDegrees();
void setTrigFromRadians();

// Rotates (x, y, z) by the cached angles: about x, then y, then z. No offsets.
void rotateViewPoint(double x, double y, double z, double& rx, double& ry, double& rz);

// The per-frame constants for a W x H surface: centre P/D + W/2, P/D + H/2 (P/D is 0 when
// the distance is 0), scale zoom * perspective.
void setFrameConstants(int width, int height);

// Projects point i: writes pointDepth (0 replaced by -1), pointScreenX, pointScreenY.
// Screen values outside the 16-bit range are clamped; NaN becomes -32768.
void projectPoint(int i);
// projectPoint for points first..last.
void projectPointRange(int first, int last);

// Truncates toward zero into the signed 16-bit range (+inf 32767, -inf and NaN -32768).
short clampToShort(double value);

// Chooses viewDistance so the scene's x and y extent fits fitWidth x fitHeight; sets
// perspective 100 and shadeReference 300. Never fails: an extent that overflows (points near
// both ends of the double range) fits as an infinite one, giving the largest distance.
// Returns false in that case, which the loader counts as an arithmetic fault.
bool fitToScreen();

// How large the scene's x and y extent may be drawn on a W x H surface: the scale fitToScreen
// fits the scene with (W and H for fitWidth and fitHeight). Scenes fit two surfaces alike when
// the zoom of the one is that of the other times the ratio of their scales.
double fitScale(int width, int height);
