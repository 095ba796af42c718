// What the processor can run beyond the build's baseline, for the paths built for wider
// vector instructions and chosen at run time.
#pragma once

// Whether the processor runs AVX2; whether it runs AVX2 with AVX-512 F and VL. Both are safe
// to call from static constructors, which may run before the library's own start-up has
// asked the processor. False where the build has no such paths (not x86-64, not GCC or clang).
bool processorHasAvx2();
bool processorHasAvx512();
