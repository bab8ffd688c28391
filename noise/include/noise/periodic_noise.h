// Tiling variants of the gradient noise: each axis takes an integer period (1 or more;
// a negative period acts as its magnitude, and 0 acts as 1; every int is safe, INT_MIN
// included). Arguments: coordinates, periods in the order of the axes, seed and
// coordinates as for the plain noise (any value; see gradient_noise.h).
//
// The value repeats with the period on each side of 0, but the negative side is not the
// continuation of the positive one unless the period is 1 or a multiple of 256: a negative
// cell index has a negative remainder, whose low byte reads another table entry. Pure and
// thread-safe, like the plain noise.
#pragma once

float periodic_noise_1d(float x, int px, int seed);
float periodic_noise_2d(float x, float y, int px, int py, int seed);
float periodic_noise_3d(float x, float y, float z, int px, int py, int pz, int seed);
float periodic_noise_4d(float x, float y, float z, float w, int px, int py, int pz, int pw,
                        int seed);
