// The scene renderer. (Placeholder until the renderer lands.)
#include "render/renderer.h"

void renderScene(DeviceContext& dc) { clearSurface(dc, Rgb{0, 0, 0}); }
