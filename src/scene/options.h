// Taking the OPTIONS block of a scene file out for the movie playback.
#pragma once

// Finds the first "OPTIONS" CR LF in the text store and stores the lines up to the next
// "ENDOPTIONS" CR LF (or the end of the text) in the keyframe list: "FIND," lines set
// settings.highlightName, all others become optionLines 1..optionLineCount. Only the first
// 255 lines of a block are looked at. Without a block optionLineCount becomes 0 and the
// stored lines and highlightName stay. The text store is not changed.
void extractOptions();
