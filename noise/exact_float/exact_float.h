// Included by every source whose results are fixed to the bit by the options of the target
// noise_exact_float, so that each of their compiles checks that those options took effect over
// whatever flags came with it.
#pragma once

#include <cfloat>

// x87 arithmetic keeps float and double values in wider registers across the roundings that the
// code writes.
static_assert(FLT_EVAL_METHOD == 0,
              "float arithmetic is evaluated in wider precision here (x87?), so the noise values "
              "and the simulation's figures would differ: build for a target with SSE2 or another "
              "IEEE single-precision unit");

// Fast-math folds the NaN and infinity tests away and reorders, fuses and approximates sums,
// products and quotients.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "fast-math is on here, so the noise values and the simulation's figures would differ"
#endif
