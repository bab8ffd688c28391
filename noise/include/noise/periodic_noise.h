// Tiling variants of the gradient noise: each axis takes an integer period (1 or more;
// a negative period acts as its magnitude). Arguments: coordinates, periods, seed.
#pragma once

float periodic_noise_1d(float x, int px, int seed);
float periodic_noise_2d(float x, float y, int px, int py, int seed);
float periodic_noise_3d(float x, float y, float z, int px, int py, int pz, int seed);
float periodic_noise_4d(float x, float y, float z, float w, int px, int py, int pz, int pw,
                        int seed);
