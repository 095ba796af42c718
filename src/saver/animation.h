// The animation and input loop of one scene: frames until the user or the clock ends it.
#pragma once

#include <cstdint>

// Longest run of a playlist scene, in milliseconds.
inline constexpr uint32_t sceneTimeLimitMs = 30000;

// Shows the scene in memory: parks the pointer in the bottom-right corner, prepares the
// display, plays the movie (two or more option lines) or the automatic motion, closes the
// display. The run ends when the pointer has left its parked place (or the headless frame
// limit is reached), the last pump took a key press, a mouse button is down, or - with
// TIMELIMITED - more than 30 s have passed since SCENESTARTTIME (tickCount). In a movie this
// is tested only between segments. Returns true when the pointer moved (stop the saver).
// Hosted: the pointer is not parked and no input ends the run; SIGUSR1 ends it after the
// current frame; a new window size prepares the display again and restarts the motion;
// time stopped by SIGSTOP does not count against the limit.
bool playScene(bool timeLimited, uint32_t sceneStartTime);
