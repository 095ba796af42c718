// The view between frames: display preparation's view steps, movie keyframes, tumble.
#include "saver/motion.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "records/settings.h"
#include "scene/numbers.h"
#include "scene/textstore.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves the view from frame to frame, either through the keyframes of the option lines or, with
// fewer than two lines, in an endless tumble. After prepareView has set the start view,
// beginFrames picks the mode; each frame then lies between beforeFrame, which sets the view, and
// afterFrame, which advances a movie and tells whether the exit rules may be tested. A movie
// segment runs linearly from keyStart to keyTarget, and the target becomes the next start.
constexpr double twoPi = 2 * pi;

// The angle of a pointer-position field: V thousandths of SIZE pixels, clamped to 0..1000 and
// rounded down; PIXEL is the pixel it names; the angle is 2 pi (SIZE - pixel) / SIZE.
double pointerAngle(double v, int size, bool vertical) {
    if (size <= 0) return 0;
    // NaN is replaced first because clamp would let it through.
    v = std::floor(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1000.0));
    // With size 1000 and v 500 the pixel is 501 across but 502 down. At v 1000 it is 1001, past
    // the edge, so the angle comes out slightly negative; movieFrameBegin wraps it.
    const double pixel =
        vertical ? std::trunc(size * v / 1000 + 2) : std::trunc(size * v / 1000) + 1;
    return twoPi * (size - pixel) / size;
}

const std::string& optionLine(int index) {
    static const std::string none;
    return index >= 1 && index < int(keyframes.optionLines.size()) ? keyframes.optionLines[index]
                                                                   : none;
}

} // namespace

void prepareView() {
    display.darkBackground = (settings.settingsFlags & flagDarkBackground) != 0;
    display.solidMode = (settings.settingsFlags & flagSolid) != 0 && scene.planeCount != 0;
    display.lineColor =
        display.darkBackground ? settings.lineColorOnDark : settings.lineColorOnLight;
    view.shiftX = 0;
    view.shiftZ = 0;
    fitToScreen();
    view.angleAlpha = 90;
    view.angleBeta = 180;
    view.viewDistance = view.viewDistance * 2;
    // The small start value keeps the maximum above zero for an empty scene or one with all points
    // at the origin.
    display.maxAbsCoordinate = 0.001;
    for (int i = 1; i <= scene.pointCount && i < storedPoints(); ++i)
        display.maxAbsCoordinate =
            std::max({display.maxAbsCoordinate, std::fabs(scene.pointX[i]),
                      std::fabs(scene.pointY[i]), std::fabs(scene.pointZ[i])});
    if (display.labelSizeFactor == 0) display.labelSizeFactor = 1;
    view.alphaRad = radians(view.angleAlpha);
    view.betaRad = radians(view.angleBeta);
    view.gammaRad = radians(view.angleGamma);
}

KeyValues parseKeyframe(const std::string& line, int width, int height, std::string& caption) {
    std::string_view rest = line;
    caption = std::string(firstField(rest));
    double field[13] = {};
    for (int f = 2; f <= 12; ++f) {
        rest = restField(rest);
        field[f] = readNumberOrZero(rest);
    }
    KeyValues key;
    // Fields 5 and 7 are read but have no slot.
    const int slotField[7] = {2, 3, 4, 6, 8, 9, 10};
    for (int s = 0; s < 7; ++s)
        key.value[s] = field[slotField[s]];
    key.value[7] = pointerAngle(field[11], width, false);
    key.value[8] = pointerAngle(field[12], height, true);
    return key;
}

void movieBegin(MovieState& movie, int width, int height) {
    movie.keyStart = parseKeyframe(optionLine(1), width, height, movie.keyframeCaption);
    movie.keyframeIndex = 2;
}

std::string movieSegmentBegin(MovieState& movie, int width, int height) {
    // Saved before the parse below overwrites it with the target's caption, so the caption shown
    // belongs to the keyframe the segment starts from.
    std::string shown = movie.keyframeCaption;
    movie.keyTarget =
        parseKeyframe(optionLine(movie.keyframeIndex), width, height, movie.keyframeCaption);
    // The divisor must equal movieSegmentFrames. From 0 to 100 the step is 2: the frames show 0 to
    // 98, and the next segment starts at exactly 100. Angles take no shortcut: beta from 350 to 10
    // steps by -6.8, back through 180.
    for (int s = 0; s < 9; ++s)
        movie.keyStep.value[s] = (movie.keyTarget.value[s] - movie.keyStart.value[s]) / 50;
    const double* start = movie.keyStart.value;
    view.shiftX = start[0];
    view.viewDistance = start[1];
    view.shiftZ = start[2];
    view.angleBeta = start[3];
    view.zoom = start[4];
    view.nearDepth = start[5];
    view.perspective = start[6];
    view.gammaRad = start[7];
    view.alphaRad = start[8];
    return shown;
}

// Takes off or adds one turn per call, so a beta of 800 becomes 440 here and needs another frame
// to come into range. betaRad is derived last, from the wrapped degrees.
void movieFrameBegin() {
    if (view.alphaRad > twoPi) view.alphaRad -= twoPi;
    if (view.angleBeta > 360) view.angleBeta -= 360;
    if (view.gammaRad > twoPi) view.gammaRad -= twoPi;
    if (view.alphaRad < 0) view.alphaRad += twoPi;
    if (view.angleBeta < 0) view.angleBeta += 360;
    if (view.gammaRad < 0) view.gammaRad += twoPi;
    view.betaRad = radians(view.angleBeta);
}

void movieFrameEnd(const MovieState& movie) {
    const double* step = movie.keyStep.value;
    view.shiftX += step[0];
    view.viewDistance += step[1];
    view.shiftZ += step[2];
    view.alphaRad += step[8];
    view.angleBeta += step[3];
    view.gammaRad += step[7];
    view.zoom += step[4];
    view.perspective += step[6];
    view.nearDepth += step[5];
}

void movieSegmentEnd(MovieState& movie) {
    movie.keyStart = movie.keyTarget;
    ++movie.keyframeIndex;
    if (movie.keyframeIndex > keyframes.optionLineCount) movie.keyframeIndex = 1;
}

// The limits are relative to the start distance: from 100 the view closes in by 2 percent a frame,
// drops below 20 after 80 frames, then backs off until it passes 300.
void tumbleBegin(TumbleState& tumble) {
    tumble.minDistance = 0.2 * view.viewDistance;
    tumble.maxDistance = 3.0 * view.viewDistance;
    tumble.distanceFactor = 0.98;
}

void tumbleStep(TumbleState& tumble) {
    view.alphaRad += 0.1;
    view.betaRad += 0.08;
    view.gammaRad += 0.12;
    view.viewDistance = view.viewDistance * tumble.distanceFactor;
    // A changed factor takes effect in the next frame, so the distance overshoots each limit by at
    // most one step.
    if (view.viewDistance > tumble.maxDistance) tumble.distanceFactor = 0.98;
    if (view.viewDistance < tumble.minDistance) tumble.distanceFactor = 1.02;
    if (view.alphaRad > twoPi) view.alphaRad -= twoPi;
    if (view.betaRad > twoPi) view.betaRad -= twoPi;
    if (view.gammaRad > twoPi) view.gammaRad -= twoPi;
}

void beginFrames(FrameStepper& stepper, int width, int height) {
    stepper = FrameStepper{};
    stepper.movie = keyframes.optionLineCount >= 2;
    stepper.width = width, stepper.height = height;
    if (stepper.movie)
        movieBegin(stepper.movieState, width, height);
    else
        tumbleBegin(stepper.tumble);
}

bool beforeFrame(FrameStepper& stepper, std::string& caption) {
    if (!stepper.movie) {
        tumbleStep(stepper.tumble);
        return false;
    }
    const bool segmentBegins = stepper.segmentFrame == 0;
    if (segmentBegins)
        caption = movieSegmentBegin(stepper.movieState, stepper.width, stepper.height);
    movieFrameBegin();
    return segmentBegins;
}

bool afterFrame(FrameStepper& stepper) {
    if (!stepper.movie) return true;
    // After a segment's last frame this sum is discarded, because the next segment sets the view
    // from keyStart again.
    movieFrameEnd(stepper.movieState);
    if (++stepper.segmentFrame < movieSegmentFrames) return false;
    movieSegmentEnd(stepper.movieState);
    stepper.segmentFrame = 0;
    return true;
}
