// An author's own view of a scene (`qzl view`, `qzl render --view`): angles and a distance
// that stand in for those of the saver's animation in the frames drawn while it is in force.
// Everything else (shifts, zoom, perspective, the animation's own course) stays the saver's.
#pragma once

#include <string>

struct DeviceContext;

struct AuthorView {
    bool active = false;
    double alpha = 0, beta = 0, gamma = 0; // degrees
    double distance = 0;                   // viewDistance
};

// The current view as an author's view: the renderer's angles in degrees and the distance.
AuthorView authorViewOfFrame();

// Draws the current frame into DC (renderScene) with AUTHOR's angles and distance in force
// when it is active; the view the animation goes on from is left as it was.
void renderWithAuthorView(DeviceContext& dc, const AuthorView& author);

// "ALPHA,BETA,GAMMA,DISTANCE" (degrees, degrees, degrees, distance) into VIEW, made active.
// False when the text is not four numbers.
bool parseAuthorView(const std::string& text, AuthorView& view);

// The four values in the form parseAuthorView reads, exactly (17 significant digits).
std::string authorViewText(const AuthorView& view);
