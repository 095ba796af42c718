// Whether a frame is drawn on one thread or in bands by the pool, from the time frames take.
#pragma once

// Frames a second the frames are paced at (0: unpaced, as fast as they can be drawn). Paced,
// the default thread count draws on one thread for as long as one thread keeps well within a
// frame's time, and the pool's threads stop spinning: a saver that runs for hours pays for
// every wake-up and every spin. Written at program start; tests change it between frames.
void setFramePace(int framesPerSecond);

// Whether the next frame (of ELEMENTS elements on a surface of PIXELS pixels) is drawn in
// bands. A thread count given with renderThreads is always obeyed. Otherwise, unpaced, frames
// with enough work to share take the bands; paced, a frame takes them only once one thread
// has been measured to need more than its share of the frame's time, and goes back to one
// thread once the bands are measured cheap enough that one thread would keep up, or to try
// one thread again now and then.
bool drawInBands(long long pixels, int elements);

// Notes the processor time in SECONDS that the frame just drawn cost (all threads of the
// process), and whether it was drawn in bands. Processor time, not the time on the clock: on a
// loaded machine a frame may wait for a core, and more threads would not help it.
void noteFrameTime(bool inBands, double seconds);
