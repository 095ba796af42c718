// View state, rotation, projection and fitting the scene to the surface.
#include "records/camera.h"

#include "records/display.h"
#include "records/model.h"

#include <algorithm>
#include <cmath>

ViewState view;

void resetView() {
    view = ViewState{};
}

void setTrigFromDegrees() {
    const double a = radians(view.angleAlpha), b = radians(view.angleBeta),
                 g = radians(view.angleGamma);
    view.cosAlpha = std::cos(a), view.sinAlpha = std::sin(a);
    view.cosBeta = std::cos(b), view.sinBeta = std::sin(b);
    view.cosGamma = std::cos(g), view.sinGamma = std::sin(g);
}

void setTrigFromRadians() {
    view.cosAlpha = std::cos(view.alphaRad), view.sinAlpha = std::sin(view.alphaRad);
    view.cosBeta = std::cos(view.betaRad), view.sinBeta = std::sin(view.betaRad);
    view.cosGamma = std::cos(view.gammaRad), view.sinGamma = std::sin(view.gammaRad);
}

void setFrameConstants(int width, int height) {
    const double pd = view.viewDistance != 0 ? view.perspective / view.viewDistance : 0.0;
    view.screenCentreX = pd + width * 0.5;
    view.screenCentreY = pd + height * 0.5;
    view.projectionScale = view.zoom * view.perspective;
}

short clampToShort(double value) {
    if (std::isnan(value)) return -32768;
    if (value >= 32767) return 32767;
    if (value <= -32768) return -32768;
    return short(value); // truncates toward zero
}

namespace {

// The projection's constants, taken from the view once for a run of points: the compiler
// would read them again after every store to the point tables, which may be the view.
struct Projection {
    double cosAlpha, sinAlpha, cosBeta, sinBeta, cosGamma, sinGamma;
    double shiftX, viewDistance, shiftZ, projectionScale, screenCentreX, screenCentreY;
};

Projection currentProjection() {
    return Projection{view.cosAlpha, view.sinAlpha,        view.cosBeta,       view.sinBeta,
                      view.cosGamma, view.sinGamma,        view.shiftX,        view.viewDistance,
                      view.shiftZ,   view.projectionScale, view.screenCentreX, view.screenCentreY};
}

// rotateViewPoint with the angles of C.
inline void rotate(const Projection& c, double x, double y, double z, double& rx, double& ry,
                   double& rz) {
    const double y1 = c.cosAlpha * y - c.sinAlpha * z;
    const double z1 = c.sinAlpha * y + c.cosAlpha * z;
    const double x2 = c.cosBeta * x - c.sinBeta * z1;
    const double z2 = c.sinBeta * x + c.cosBeta * z1;
    rx = c.cosGamma * x2 - c.sinGamma * y1;
    ry = c.sinGamma * x2 + c.cosGamma * y1;
    rz = z2;
}

// projectPoint with the constants of C.
__attribute__((always_inline)) inline void project(const Projection& c, int i) {
    double x3, y3, z2;
    rotate(c, scene.pointX[i], scene.pointY[i], scene.pointZ[i], x3, y3, z2);
    const double u = x3 + c.shiftX;
    double depth = y3 + c.viewDistance;
    const double v = z2 + c.shiftZ;
    if (depth == 0) depth = -1;
    scene.pointDepth[i] = depth;
    scene.pointScreenX[i] = clampToShort((-u * c.projectionScale) / depth + c.screenCentreX);
    scene.pointScreenY[i] = clampToShort(c.screenCentreY + (v * c.projectionScale) / depth);
}

} // namespace

void rotateViewPoint(double x, double y, double z, double& rx, double& ry, double& rz) {
    rotate(currentProjection(), x, y, z, rx, ry, rz);
}

void projectPoint(int i) {
    project(currentProjection(), i);
}

void projectPointRange(int first, int last) {
    const Projection c = currentProjection();
    for (int i = first; i <= last; ++i)
        project(c, i);
}

namespace {

// The x and y extent of the scene's points, the origin included.
void sceneExtents(double& extentX, double& extentY) {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 1; i <= scene.pointCount && i < storedPoints(); ++i) {
        minX = std::min(minX, scene.pointX[i]);
        maxX = std::max(maxX, scene.pointX[i]);
        minY = std::min(minY, scene.pointY[i]);
        maxY = std::max(maxY, scene.pointY[i]);
    }
    extentX = maxX - minX, extentY = maxY - minY;
}

double scaleFor(double extentX, double extentY, double width, double height) {
    const double sW = (width / std::max(extentX, 1.0)) * 0.5;
    const double sH = (height / std::max(extentY, 1.0)) * 0.5;
    return std::min(sW, sH);
}

} // namespace

double fitScale(int width, int height) {
    double extentX, extentY;
    sceneExtents(extentX, extentY);
    return scaleFor(extentX, extentY, width, height);
}

bool fitToScreen() {
    view.perspective = 100;
    view.shadeReference = 300;
    double extentX, extentY;
    sceneExtents(extentX, extentY);
    const double s = scaleFor(extentX, extentY, display.fitWidth, display.fitHeight);
    view.viewDistance = (100 * view.zoom) / std::max(s, 0.000001);
    return std::isfinite(extentX) && std::isfinite(extentY);
}
