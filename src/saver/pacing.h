// Frame pacing on a real clock, and the wait while nothing can be seen.
#pragma once

// Waits, handling window events, until the slot of the next frame: at most `framesPerSecond`
// of the command line a second (0: no wait). A frame that comes later than its slot is shown
// at once and the slots start again from it, so a slow frame or a stopped process is never
// made up by a burst. Headless (virtual clock): returns at once.
void paceFrame();

// Sleeps in the event wait while the output cannot be seen (window unmapped or covered,
// monitor off), so that nothing is drawn for nobody.
void awaitVisible();
