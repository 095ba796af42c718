// What every fuzz target does before its first input: the headless platform, and a folder of
// its own for the files it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Selects the headless backend and makes a fresh folder for this process (in $TMPDIR, else in
// /dev/shm when there is one, so the files never reach a disk), removed when the process
// ends normally. The folder is also the Windows directory (QZSAVER_WINDIR).
void startFuzzTarget();

// The folder made by startFuzzTarget, without a trailing "/".
const std::string& fuzzFolder();

// Writes SIZE bytes of DATA as the file NAME in the folder; returns its path. Aborts when the
// file cannot be written: every later input would then test nothing.
std::string writeInputFile(const char* name, const uint8_t* data, size_t size);

// Ends the process with a report on standard error when CONDITION is false: a broken
// invariant is a finding like a crash.
void require(bool condition, const char* what);
