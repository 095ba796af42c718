// The statement pass state and the checked arithmetic and table access of a load.
#pragma once

#include "scene/textstore.h"

#include <cstdint>
#include <string>

// The reader's state. The statement pass resets the cursor and the object figures at its
// start and keeps them while it runs; the counting pass uses the two object counts as its
// figures; the geometry statements read and update the counts. objectName and
// statementNumbers are never reset by a load: they carry over from file to file.
struct ReaderState {
    Cursor cursor;                   // cursorChunk, cursorPos
    int16_t objectPointBase = 0;     // points of all objects closed so far
    int16_t objectPointCount = 0;    // points read so far in the current object
    int16_t objectElementBase = 0;   // elements of all objects closed so far
    int16_t objectElementCount = 0;  // elements read so far in the current object
    std::string objectName;          // name of the current object
    double statementNumbers[6] = {}; // a..f of the last "=" statement
};

extern ReaderState reader;

// Back to the program-start state (tests).
void resetReader();

// ---- Work bound ------------------------------------------------------------------------
// A well-formed scene of the largest size needs a few million units of work (table writes,
// lines re-read by the counting pass, rotation steps). A crafted file can ask for far more
// (thousands of blocks that each re-read 32767 lines, sweeps of a million empty steps), so a
// load that passes this bound fails rather than keeping the saver busy for minutes.
// 100,000,000 units, a second or two of work; tests lower it.
extern long long maxLoadWork;

// Starts the count of the current load at 0.
void resetLoadWork();

// Counts UNITS of work; beyond maxLoadWork the load fails (LoadFault).
void spendLoadWork(long long units = 1);

// ---- Arithmetic of a load: 16-bit figures wrap, real faults end it through LoadFault ----

// VALUE as a 16-bit count or point number: its low 16 bits as a signed value, the way the
// 16-bit figures of a scene wrap (32767 + 1 gives -32768). Never a fault.
int16_t wrapCount(long long value);

// VALUE itself; infinity or NaN (an overflow or invalid operation) is a fault.
double checkFinite(double value);

// A / B; a division by zero is a fault, and so is a result that is not finite.
double divide(double a, double b);

// The low eight bits of integer(VALUE): a colour component (300 gives 44, -1 gives 255).
uint8_t colourByte(double value);

// ---- Table access for writers -----------------------------------------------------------
// Writing a point or element number below 1 or above 32767 (beyond the largest table) is a
// fault; the tables grow when the number lies beyond what is stored. Reading outside what
// is stored gives a fresh entry's values.

int pointToWrite(long long point);
int elementToWrite(long long element);

// Stores VALUE in slot SLOT of stored element ELEMENT, its block grown when needed. A slot
// number below 1 names no slot: the write is skipped.
void writeSlot(int element, int slot, int16_t value);

// Makes room in stored element ELEMENT for slots 1..COUNT at once (nothing for COUNT < 1),
// for writers that know how many slots they fill.
void reserveSlots(int element, int count);

int16_t slotAt(long long element, long long slot);
int16_t pointCountAt(long long element);
double pointXAt(long long point);
double pointYAt(long long point);
double pointZAt(long long point);
const std::string& pointNameAt(long long point);
const std::string& elementNameAt(long long element);

// Stores a point's position; a coordinate that is not finite is a fault.
void setPointPosition(int point, double x, double y, double z);
