// Seeded gradient noise in one to four dimensions over one fixed permutation table.
//
// Every function is pure: it reads its arguments and `noise_perm` and nothing else,
// so any thread may call it at any time. A seed indexes `noise_perm` and selects an
// independent field; 0 to 255 are distinct, and every other int seed gives the field of
// its low byte (seed & 255), so 256 to 511 repeat 0 to 255 as the table's copy does.
// Results are single precision and exactly 0 at every lattice point.
//
// Every float coordinate has a defined result. Beyond the int range of cell indices
// (|x| >= 2^31, where every float is a whole number) the cell index is taken modulo 2^32,
// so the fields keep their periods of 256 cells (65536 for noise_2d) out there too. A NaN or
// infinite coordinate gives NaN.
#pragma once

#include <array>
#include <cstdint>

// One fixed permutation of 0..255, stored twice so that byte + table value needs no wrap.
extern const std::array<std::uint8_t, 512> noise_perm;

// Cell index: x truncated toward zero, minus 1 unless x > 0 (so 0 gives -1, -2 gives -3).
// Where that does not fit an int it is taken modulo 2^32 as a two's-complement int
// (-2^31 gives INT_MAX); NaN and the infinities give 0.
int fast_floor(double x);

// a % b for a > 0; b - ((-a) % b) for a <= 0, which lies in 1..b for b > 0. Defined for
// every a and b: b = 0 acts as 1, and for b below -2^30, where b - ((-a) % b) would fall
// below the int range, |b| is added back (the result stays congruent to a modulo |b|).
int wrap_mod(int a, int b);

// 1D gradient: ±(1 + (hash & 7)) times x, negative when hash & 8. Not rounded.
double grad_1d(int hash, float x);

// 2D gradient: one of eight (±u ± 2v) combinations chosen by hash & 7, rounded to float.
float grad_2d(int hash, float x, float y);

// 3D gradient: the twelve cube edge directions (rows 12..15 repeat 0, 9, 1, 11).
float grad_3d(int hash, float x, float y, float z);

// 4D gradient: the 32 directions with one zero and three ±1 components.
float grad_4d(int hash, float x, float y, float z, float w);

// Offsets and interpolation in double; only each 2D corner value is rounded to float before it
// is interpolated. The 1D field repeats every 256 cells, the 2D one every 65536 (its hash also
// takes in the second byte of each cell index). |1D| <= 0.752, |2D| <= 0.767.
float noise_1d(float x, int seed);
float noise_2d(float x, float y, int seed);

// Every value handed from one step to the next (offsets, weights, corner values, partial
// interpolations) is a float. Both repeat every 256 cells on each axis. |3D| <= 0.971, while
// the 4D gradients allow up to 1.337.
float noise_3d(float x, float y, float z, int seed);
float noise_4d(float x, float y, float z, float w, int seed);
