// The backends of the screen, pointer and saver-window calls; window.cpp chooses one.
// Each call keeps the contract of its namesake in platform.h. Never included outside
// platform/.
#pragma once

#include "platform/platform.h"

namespace platform::headlessBackend {

void screenSize(int& width, int& height);
void setPointerPos(int x, int y);
void pointerPos(int& x, int& y);
void openSaverWindow(const std::string& caption, int x, int y, int width, int height);
void setSaverCaption(const std::string& caption);
void clientSize(int& width, int& height);
void presentSurface(const Surface& surface);
void closeSaverWindow();
PumpResult pumpOneMessage();
bool frameLimitReached();

// Height of the caption bar of a maximised headless window: its client area is the screen
// less this strip at the top.
inline constexpr int captionHeight = 20;

} // namespace platform::headlessBackend

namespace platform::desktopBackend {

void screenSize(int& width, int& height);
void setPointerPos(int x, int y);
void pointerPos(int& x, int& y);
void openSaverWindow(const std::string& caption, int x, int y, int width, int height);
void setSaverCaption(const std::string& caption);
void clientSize(int& width, int& height);
void presentSurface(const Surface& surface);
void closeSaverWindow();
PumpResult pumpOneMessage();

// Hides the saver window if one is open, so that a message box is not covered by it.
void hideSaverWindow();

} // namespace platform::desktopBackend

namespace platform::hostedBackend {

// Connects to the display and checks the host's WINDOW (0: the root window); see
// useHostedWindow.
bool open(unsigned long window, const std::string& name, std::string& error);

void screenSize(int& width, int& height);
void setPointerPos(int x, int y);
void pointerPos(int& x, int& y);
void openSaverWindow(const std::string& caption, int x, int y, int width, int height);
void setSaverCaption(const std::string& caption);
void clientSize(int& width, int& height);
void presentSurface(const Surface& surface);
void closeSaverWindow();
PumpResult pumpOneMessage();
void waitEvents(double seconds);
bool outputVisible();

} // namespace platform::hostedBackend

namespace platform::desktopBackend {

void waitEvents(double seconds);
bool outputVisible();

} // namespace platform::desktopBackend
