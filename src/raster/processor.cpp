// The processor's vector instructions, asked of the processor itself.
#include "raster/processor.h"

#if defined(__x86_64__) && defined(__GNUC__)

bool processorHasAvx2() {
    __builtin_cpu_init(); // may run before the constructors that would otherwise do it
    return __builtin_cpu_supports("avx2");
}

bool processorHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512vl");
}

#else

bool processorHasAvx2() {
    return false;
}

bool processorHasAvx512() {
    return false;
}

#endif
