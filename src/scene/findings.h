// What the loader did silently with a scene file, for the people who write scenes.
//
// The loader never reports anything to the saver's user: bad text reads as 0, unknown lines are
// skipped, 16-bit figures wrap. A tool that wants to know sets findingSink before loadScene;
// while it is null every hook below is skipped by one pointer test on a path that is already
// rare, so the saver's loads cost what they cost without it. The loader's results are the same
// with or without a listener.
#pragma once

#include "scene/textstore.h"

#include <string>
#include <string_view>
#include <vector>

enum class FindingKind {
    wrap,      // a count or point number outside 16 bits, wrapped
    reference, // a point reference outside the table
    number,    // a field that is not a number, read as 0
    colour,    // a colour component outside 0..255
    name,      // a name the field rules cut or a label name without its end
    statement, // an unknown or malformed statement, skipped
    block,     // a block header without its closing line, or whose count does not match
    options,   // the OPTIONS block: past 255 lines, without its end
    keyframe,  // an option line that does not parse as a keyframe
    plane,     // a plane the clean-up deletes or that has no shade of its own
    step,      // a sweep or drag that adds nothing or a great deal
    builtin,   // the scene ends as the built-in object
    failure,   // the load failed
};

// The kind as one lower-case word ("wrap", "reference", ...), for the tool's output.
const char* findingKindName(FindingKind kind);

// One finding. LINE is the 1-based line of the file (0: the file as a whole) and TEXT that
// line as the file has it, without its line end.
struct Finding {
    std::string file;
    int line = 0;
    std::string text;
    FindingKind kind = FindingKind::statement;
    std::string message;
};

// Where the findings of a load go; null (nobody listens) unless a tool sets it. loadScene
// appends the findings of each load in file order (the file-wide ones last); at most
// maxFindingsPerLoad of them, then one that says how many more were left out.
extern std::vector<Finding>* findingSink;
inline constexpr int maxFindingsPerLoad = 500;

// ---- For the loader (each does nothing while findingSink is null) ----------------------

// A new load of PATH begins: the line index and the per-load state start again.
void beginFindings(const std::string& path);
// The file's bytes as they were read, for the line texts.
void rememberSceneText(std::string_view bytes);
// The load has ended: pending runs of skipped lines are written, the limit note added.
void endFindings();

// While one lives, a pass reads with CURSOR: findings "here" are given the line just read
// there. In the statement pass the number reader's findings (not a number, wrapped
// integers) are reported; in the counting pass (COUNTING) they are not, as the statement
// pass reads the same fields. When a fault ends the pass, the line it was on is kept for
// the failure finding.
struct WatchedCursor {
    WatchedCursor(const Cursor* cursor, bool counting);
    ~WatchedCursor();
};
// The line the last pass was on when a fault ended it (0: none).
int faultLine();
// While a reader checks its fields itself, the generic findings are held back (nested).
struct QuietNumbers {
    QuietNumbers();
    ~QuietNumbers();
};

// The 1-based line of the file that holds POSITION of the text store.
int lineAt(Cursor position);
// A finding on the line that starts at or contains POSITION of the text store.
void reportAt(Cursor position, FindingKind kind, const std::string& message);
// A finding on the line the statement pass has just read (the line before its cursor).
void reportHere(FindingKind kind, const std::string& message);
// A finding on line LINE (1-based) of the file.
void reportLine(int line, FindingKind kind, const std::string& message);
// A finding on the file as a whole.
void reportFile(FindingKind kind, const std::string& message);
// A statement line that the pass skipped; consecutive ones are reported as one run.
void reportSkippedHere(std::string_view line);

// Hooks of the number reader.
void noteNotANumber(std::string_view field);
void noteWrappedInteger(double value, short result);
void noteColourOutOfRange(double value, unsigned char result);

// Element lines: which line made which element, so that the plane checks at the end of a
// load can name it. noteElementLine gives ELEMENT the line just read; noteElementsUpTo
// gives every element up to LAST that has none yet the line just read; forgetElements
// follows deleteElements.
void noteElementLine(int element);
void noteElementsUpTo(int last);
void forgetElements(int first, int count);
// The clean-up deleted the elements DELETED (ascending numbers before the deletion) for the
// reason WHY: each is reported on its line and the line table closes the gaps.
void forgetDeletedElements(const std::vector<int>& deleted, const char* why);
// The plane checks over the finished scene: planes that the clean-up will delete (fewer than
// three points) and planes whose first three points lie on one line (no shade of their own).
void checkPlanes();

// The line number of the line just read by the statement pass (0 when nobody listens).
int currentFindingLine();

// True when TEXT starts with a number by the number reader's rules (after blanks).
bool startsWithNumber(std::string_view text);
