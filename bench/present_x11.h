// The X side of the present benchmark, in a file of its own: Xlib's Display must not meet the
// saver's display values. Windows are numbered from 0.
#pragma once

struct Surface;

// Connects to the X server NAME (":N"). False when it cannot.
bool openBenchDisplay(const char* name);
void closeBenchDisplay();

// A mapped window of W x H with the saver's image transfer; returns its number. Without
// DIRECT its frames are always copied into the images, as on a visual that cannot take them
// as they are.
int benchWindow(int width, int height, bool direct);

// Puts window N above the others: a covered window's frames cost the server nothing.
void benchRaise(int n);

// The saver's transfer of one frame to window N (x11PresentFrame), and the wait until the
// server has taken every frame sent (x11PresentFinish).
void benchPresent(int n, Surface& frame);
void benchFinish(int n);

// True when window N's frames go through shared memory.
bool benchUsesSharedMemory(int n);
