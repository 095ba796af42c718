// An author's own view of a scene.
#include "saver/author_view.h"

#include "records/camera.h"
#include "render/renderer.h"

#include <cstdio>

AuthorView authorViewOfFrame() {
    AuthorView author;
    author.active = true;
    // The renderer keeps radians and an author's view degrees, so pi / 2 becomes 90 here;
    // renderWithAuthorView turns it back.
    author.alpha = view.alphaRad * 180 / pi;
    author.beta = view.betaRad * 180 / pi;
    author.gamma = view.gammaRad * 180 / pi;
    author.distance = view.viewDistance;
    return author;
}

void renderWithAuthorView(DeviceContext& dc, const AuthorView& author) {
    if (!author.active) return renderScene(dc);
    // A copy of the whole view, not just the four values replaced below, because renderScene
    // writes its results there too.
    const ViewState animated = view;
    view.alphaRad = radians(author.alpha);
    view.betaRad = radians(author.beta);
    view.gammaRad = radians(author.gamma);
    view.viewDistance = author.distance;
    renderScene(dc);
    // The frame's own results (projection constants, trigonometry) go with the animation's view.
    view = animated;
}

bool parseAuthorView(const std::string& text, AuthorView& author) {
    AuthorView parsed;
    char end;
    // The final %c catches trailing text: "1,2,3,4" converts 4 items, "1,2,3,4x" 5 and "1,2,3"
    // only 3.
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &parsed.alpha, &parsed.beta, &parsed.gamma,
                    &parsed.distance, &end) != 4)
        return false;
    parsed.active = true;
    // Assigned only after a full parse, so a failure leaves the caller's view untouched.
    author = parsed;
    return true;
}

std::string authorViewText(const AuthorView& author) {
    // Room enough: four numbers of at most 24 characters, three commas and the terminator make
    // 100.
    char text[128];
    std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g,%.17g", author.alpha, author.beta,
                  author.gamma, author.distance);
    return text;
}
