// Mechanics shared by the plain and the periodic noise, which differ only in the bytes each
// axis feeds into the corner hashes: the cell of a coordinate, the fade curve, the
// interpolation, the hash chain and the evaluation of a cell from its corner hashes.
// Internal to the noise library.
#pragma once

#include <climits>
#include <cmath>

#include "noise/gradient_noise.h"

namespace noise_detail {

// The cell that holds a coordinate on one axis. Both offsets are exact in double (a float minus
// an int) except within about 2^-29 of 0; the 1D and 2D noise keep them there, the 3D and 4D
// noise round them to float. Beyond the int range every float is a whole number: its index is
// wrapped to 32 bits and its offsets are those of a lattice point (0 above zero, 1 below). For
// NaN and the infinities both offsets are NaN, which every result then carries.
struct axis_cell {
    int index;  // fast_floor rule: 0 and negative whole numbers land at offset 1 of the cell below
    double f0;  // offset from the corner at index, 0 to 1
    double f1;  // offset from the corner at index + 1, f0 - 1
};

// 2^31: from this magnitude on, cell indices leave the int range.
constexpr double int_range_end = 2147483648.0;

// The cell index rule for x in (-2^31, 2^31), where the index and the truncation fit an int.
inline int cell_in_range(double x) {
    const int truncated = static_cast<int>(x);
    return x > 0 ? truncated : truncated - 1;
}

// Beyond the int range and for NaN and the infinities; out of line, as no caller needs its
// speed.
axis_cell locate_far(float coordinate);

// Inline: every noise call locates each of its coordinates.
inline axis_cell locate(float coordinate) {
    if (!(std::fabs(coordinate) < int_range_end)) {
        return locate_far(coordinate);
    }
    const int index = cell_in_range(coordinate);
    const double f0 = static_cast<double>(coordinate) - index;
    return {index, f0, f0 - 1.0};
}

// 6t^5 - 15t^4 + 10t^3, in double; evaluated in the Horner order that fixes its rounding.
inline double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

inline double lerp(double weight, double a, double b) {
    return a + weight * (b - a);
}

// Low byte of the two's-complement value, so cell -1 gives 255.
inline int low_byte(int n) {
    return static_cast<int>(static_cast<unsigned>(n) & 255u);
}

// The table entry a seed selects. The table holds the permutation twice, so the low byte reads
// the same entry as every seed from 0 to 511 and any other seed stays inside the table.
inline int seed_base(int seed) {
    return noise_perm[low_byte(seed)];
}

// The cell after n, wrapping from the largest int to the smallest as the cell indices of
// coordinates beyond the int range do; the hashes read only its low bytes.
inline int next_cell(int n) {
    return n == INT_MAX ? INT_MIN : n + 1;
}

// keys[a][0] and keys[a][1] are the bytes that axis a feeds into the chain for its corner at
// the cell index and at the cell index + 1. The chain runs from the inside out: the seed's
// base first, then the last axis, the first axis last. Corner c takes the second key of axis a
// when bit (dims - 1 - a) of c is set, so the last axis changes fastest, which is the order the
// interpolation pairs corners in. Prefixes shared between corners are looked up once.
template <int dims>
void chain_hashes(int base, const int (&keys)[dims][2], int (&hashes)[1 << dims]) {
    hashes[0] = base;
    int count = 1;
    for (int axis = dims - 1; axis >= 0; --axis) {
        for (int c = 0; c < count; ++c) {
            hashes[count + c] = noise_perm[keys[axis][1] + hashes[c]];
            hashes[c] = noise_perm[keys[axis][0] + hashes[c]];
        }
        count *= 2;
    }
}

// Noise value of a cell from the hashes of its corners, in the corner order of chain_hashes.
// These carry the gradients, the fade weights, the interpolation and the output scale.
float noise_1d_from(const axis_cell& x, const int (&hashes)[2]);
float noise_2d_from(const axis_cell& x, const axis_cell& y, const int (&hashes)[4]);
float noise_3d_from(const axis_cell (&cells)[3], const int (&hashes)[8]);
float noise_4d_from(const axis_cell (&cells)[4], const int (&hashes)[16]);

}  // namespace noise_detail
