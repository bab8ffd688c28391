// Mechanics shared by the plain and the periodic noise, which differ only in the bytes each
// axis feeds into the corner hashes: the cell of a coordinate, the fade curve, the
// interpolation, the hash chain and the evaluation of a cell from its corner hashes.
// Internal to the noise library.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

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

// The cell index rule for x in (-2^31, 2^31), where the index and the truncation fit an int.
inline int cell_in_range(double x) {
    const int truncated = static_cast<int>(x);
    return x > 0 ? truncated : truncated - 1;
}

inline std::uint32_t bits_of(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The bits of 2^31 shifted past the sign bit. Shifted so, the bits of every float below 2^31 in
// magnitude are smaller, and those of every other float, NaN included, are not.
constexpr std::uint32_t int_range_end_magnitude = 0x4f000000u << 1;

// Beyond the int range and for NaN and the infinities, from the float's bits: the magnitude is
// a whole number there, mantissa times 2^(exponent - 23) with a shift of 8 or more, whose low
// 32 bits are the mantissa shifted (none left from a shift of 32 on). Below zero the cell rule
// subtracts 1 from the negated magnitude, which in two's complement is its complement. For NaN
// and the infinities the index is that of the bits too, but the NaN offsets decide the result.
inline axis_cell locate_far(std::uint32_t bits) {
    const unsigned exponent = (bits >> 23) & 255u;
    const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const unsigned shift = exponent - 150u;
    const std::uint32_t magnitude = shift < 32u ? mantissa << shift : 0u;
    const std::uint32_t negative = bits >> 31 ? ~0u : 0u;
    const auto index = static_cast<int>(magnitude ^ negative);
    double f0 = std::numeric_limits<double>::quiet_NaN();
    if (exponent != 255u) {
        f0 = negative ? 1.0 : 0.0;  // whole; below 0 the cell rule puts it at offset 1
    }
    return {index, f0, f0 - 1.0};
}

// Inline, and with nothing out of line on the far side either: every noise call locates each of
// its coordinates, and a call there would make the noise functions save registers every time.
inline axis_cell locate(float coordinate) {
    if (bits_of(coordinate) << 1 >= int_range_end_magnitude) {
        return locate_far(bits_of(coordinate));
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
// coordinates beyond the int range do; the hashes read only its low bytes. The conversion back
// to int is modulo 2^32 with GCC and Clang (and by the standard from C++20 on), and costs no
// test of n.
inline int next_cell(int n) {
    return static_cast<int>(static_cast<unsigned>(n) + 1u);
}

// The table entry at a byte plus an earlier entry. Both are 0 to 255, so the sum is never
// negative: indexing with it unsigned spares a sign extension at every lookup.
inline int perm_at(int byte, int entry) {
    return noise_perm[static_cast<unsigned>(byte) + static_cast<unsigned>(entry)];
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
            hashes[count + c] = perm_at(keys[axis][1], hashes[c]);
            hashes[c] = perm_at(keys[axis][0], hashes[c]);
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
