// The view between frames. (Placeholder until the motion lands.)
#include "saver/motion.h"

void prepareView() {}
KeyValues parseKeyframe(const std::string&, int, int, std::string&) { return {}; }
void movieBegin(MovieState&, int, int) {}
std::string movieSegmentBegin(MovieState&, int, int) { return {}; }
void movieFrameBegin() {}
void movieFrameEnd(const MovieState&) {}
void movieSegmentEnd(MovieState&) {}
void tumbleBegin(TumbleState&) {}
void tumbleStep(TumbleState&) {}
