// The signals a host sends its saver.
#pragma once

// Every mode (standalone, hosted, headless, the dialog): SIGTERM, SIGINT and SIGHUP end the
// program at once with exit code 0 (shared images are already marked for removal and files
// are replaced atomically, so nothing is left behind); SIGUSR1 asks the saver for the next
// scene (the dialog has none and lets it pass); SIGCONT records that the process was stopped.
// Handlers do not restart an interrupted wait, so the loop sees the request at once.
void installSaverSignals();

// True once after SIGUSR1 arrived.
bool takeNextSceneRequest();

// True once after SIGCONT arrived (the process had been stopped).
bool takeContinued();
