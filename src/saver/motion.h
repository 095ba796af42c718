// The view between frames: display preparation's view steps, the movie's keyframe
// interpolation and the automatic tumble. Pure functions of the scene, the settings, the
// keyframe list and the state records below; the saver loop and `qzl render` both use them.
#pragma once

#include <string>

// Steps of display preparation that need no window: display flags, line colour, shifts 0,
// fitToScreen (with fitWidth/fitHeight as they are), start angles alpha 90 and beta 180,
// doubled distance, maxAbsCoordinate, labelSizeFactor, and the radian angles.
void prepareView();

// A keyframe's nine numbers: value[0..2] shiftX, viewDistance, shiftZ; value[3] angleBeta
// in degrees; value[4..6] zoom, nearDepth, perspective; value[7..8] gamma and alpha in radians.
struct KeyValues {
    double value[9] = {};
};

// Reads one option line as a keyframe for a client area of W x H; CAPTION gets field 1.
KeyValues parseKeyframe(const std::string& line, int width, int height, std::string& caption);

// Movie state, alive for one scene's run.
struct MovieState {
    KeyValues keyStart, keyTarget, keyStep;
    int keyframeIndex = 2;
    std::string keyframeCaption;
};

// Movie step 1-2: parse line 1 into keyStart, caption from its field 1, index 2.
void movieBegin(MovieState& movie, int width, int height);

// Movie step 3: returns the caption to show for this segment, moves on to the target line's
// caption, parses the target, computes the step and sets the view from keyStart.
std::string movieSegmentBegin(MovieState& movie, int width, int height);

// Movie step 4, before each of the 50 frames: normalise the angles once, betaRad from beta.
void movieFrameBegin();

// Movie step 4, after each frame: add keyStep to the nine view values.
void movieFrameEnd(const MovieState& movie);

// Movie step 5: the target becomes the start; the index moves on, wrapping to 1.
void movieSegmentEnd(MovieState& movie);

inline constexpr int movieSegmentFrames = 50;

// Automatic-motion state, alive for one scene's run.
struct TumbleState {
    double distanceFactor = 0.98;
    double minDistance = 0;
    double maxDistance = 0;
};

// Automatic motion step 1 (after prepareView).
void tumbleBegin(TumbleState& tumble);

// Automatic motion step 2, before each frame: turn, swing the distance, wrap the angles.
void tumbleStep(TumbleState& tumble);

// The saver's view from frame to frame: the movie when the keyframe list has two or more
// option lines, else the automatic tumble. The saver loop and `qzl render` step through it.
struct FrameStepper {
    bool movie = false;
    int width = 0, height = 0; // the client area the keyframes are read for
    MovieState movieState;
    TumbleState tumble;
    int segmentFrame = 0; // movie: frames of the current segment already shown
};

// Starts the animation of the scene in memory for a W x H client area (after prepareView).
void beginFrames(FrameStepper& stepper, int width, int height);

// Sets the view for the next frame. True when the frame begins a movie segment; CAPTION then
// holds the caption to show for it.
bool beforeFrame(FrameStepper& stepper, std::string& caption);

// After the frame has been shown. True when the saver may test its exit rules now: after
// every frame of the tumble, after the last frame of a movie segment.
bool afterFrame(FrameStepper& stepper);
