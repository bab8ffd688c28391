#include "noise/gradient_noise.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "exact_float.h"
#include "noise_internal.h"

// Output scales, single-precision values taken into double where they are applied.
constexpr float noise_scale_1d = 0.188f;
constexpr float noise_scale_2d = 0.507f;
constexpr float noise_scale_3d = 0.936f;
constexpr float noise_scale_4d = 0.87f;

namespace {

using noise_detail::axis_cell;

constexpr double two_to_the_32 = 4294967296.0;

// 2^31: from this magnitude on, cell indices leave the int range.
constexpr double int_range_end = 2147483648.0;

// A hash bit negates a term by multiplying it with one of these, which is exact and keeps
// the random hash bits out of the branches.
constexpr double sign_of_bit[2] = {1.0, -1.0};

// The 1D and 2D gradients on double offsets: those two dimensions keep their offsets exact,
// and the 2D corner value is rounded to float once, here. Their factors come from tables
// indexed by the hash bits that select them, each the exact product of a sign and a magnitude.

// hash & 15: +-(1 + (hash & 7)), negative when hash & 8.
constexpr double grad_1d_slope[16] = {1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -8};

double gradient_1d(int hash, double x) {
    return grad_1d_slope[static_cast<unsigned>(hash) & 15u] * x;
}

// hash & 3: the factors of u and v, u negative when hash & 1, v when hash & 2. Hash bit 2 swaps
// the roles: u = x, v = y below 4, u = y, v = x from 4 on.
constexpr double grad_2d_u[4] = {1, -1, 1, -1};
constexpr double grad_2d_v[4] = {2, 2, -2, -2};

float gradient_2d(int hash, double x, double y) {
    const bool swapped = (hash & 4) != 0;
    const double u = swapped ? y : x;
    const double v = swapped ? x : y;
    const unsigned signs = static_cast<unsigned>(hash) & 3u;
    return static_cast<float>(grad_2d_u[signs] * u + grad_2d_v[signs] * v);
}

// The offsets (0 = x, 1 = y, 2 = z, 3 = w) that each 3D hash takes as u and v: the twelve cube
// edge directions, with rows 12 to 15 repeating rows 0, 9, 1 and 11. Then the signs of u
// (negative when hash & 1) and of v (when hash & 2), by the whole hash & 15 too, which spares
// taking the bits apart.
constexpr int grad_3d_u[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int grad_3d_v[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0, 2};
constexpr double grad_3d_u_sign[16] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
constexpr double grad_3d_v_sign[16] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1};

// The three offsets each group of eight 4D hashes takes; the one left out is w, z, y, x.
constexpr int grad_4d_terms[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// In 3D and 4D every value handed from one step to the next is a float: the offsets, the
// weights, the corner values and each partial interpolation.
template <int dims, typename Gradient>
float float_lattice_noise(const axis_cell (&cells)[dims], const int (&hashes)[1 << dims],
                          float scale, Gradient gradient) {
    float sides[dims][2];  // offset from the corner at the cell index, and at index + 1
    float weight[dims];
    for (int a = 0; a < dims; ++a) {
        sides[a][0] = static_cast<float>(cells[a].f0);
        sides[a][1] = static_cast<float>(cells[a].f1);
        weight[a] = static_cast<float>(noise_detail::fade(sides[a][0]));
    }
    float values[1 << dims];
    for (int c = 0; c < (1 << dims); ++c) {
        float offsets[dims];
        for (int a = 0; a < dims; ++a) {
            offsets[a] = sides[a][(c >> (dims - 1 - a)) & 1];
        }
        values[c] = gradient(hashes[c], offsets);
    }
    // Neighbouring entries differ on the last axis still left, so each pass folds that axis.
    int count = 1 << dims;
    for (int a = dims - 1; a >= 0; --a) {
        count /= 2;
        for (int k = 0; k < count; ++k) {
            values[k] =
                static_cast<float>(noise_detail::lerp(weight[a], values[2 * k], values[2 * k + 1]));
        }
    }
    return static_cast<float>(static_cast<double>(scale) * values[0]);
}

template <int dims>
void locate_all(const float (&coordinates)[dims], axis_cell (&cells)[dims]) {
    for (int a = 0; a < dims; ++a) {
        cells[a] = noise_detail::locate(coordinates[a]);
    }
}

// The plain 1D, 3D and 4D chains take the low byte of each corner's cell index, the second
// corner's from (cell index + 1) itself, so cell 255 is followed by byte 0.
template <int dims>
void low_byte_keys(const axis_cell (&cells)[dims], int (&keys)[dims][2]) {
    for (int a = 0; a < dims; ++a) {
        keys[a][0] = noise_detail::low_byte(cells[a].index);
        keys[a][1] = noise_detail::low_byte(noise_detail::next_cell(cells[a].index));
    }
}

// Second byte of the two's-complement value; it makes the 2D field repeat every 65536 cells.
int second_byte(int n) {
    return static_cast<int>((static_cast<unsigned>(n) >> 8) & 255u);
}

}  // namespace

namespace noise_detail {

float noise_1d_from(const axis_cell& x, const int (&hashes)[2]) {
    const double d0 = gradient_1d(hashes[0], x.f0);
    const double d1 = gradient_1d(hashes[1], x.f1);
    return static_cast<float>(static_cast<double>(noise_scale_1d) * lerp(fade(x.f0), d0, d1));
}

float noise_2d_from(const axis_cell& x, const axis_cell& y, const int (&hashes)[4]) {
    const double d00 = gradient_2d(hashes[0], x.f0, y.f0);
    const double d01 = gradient_2d(hashes[1], x.f0, y.f1);
    const double d10 = gradient_2d(hashes[2], x.f1, y.f0);
    const double d11 = gradient_2d(hashes[3], x.f1, y.f1);
    const double t = fade(y.f0);
    const double value = lerp(fade(x.f0), lerp(t, d00, d01), lerp(t, d10, d11));
    return static_cast<float>(static_cast<double>(noise_scale_2d) * value);
}

float noise_3d_from(const axis_cell (&cells)[3], const int (&hashes)[8]) {
    return float_lattice_noise(cells, hashes, noise_scale_3d, [](int hash, const float(&o)[3]) {
        return grad_3d(hash, o[0], o[1], o[2]);
    });
}

float noise_4d_from(const axis_cell (&cells)[4], const int (&hashes)[16]) {
    return float_lattice_noise(cells, hashes, noise_scale_4d, [](int hash, const float(&o)[4]) {
        return grad_4d(hash, o[0], o[1], o[2], o[3]);
    });
}

}  // namespace noise_detail

int fast_floor(double x) {
    if (x > -int_range_end && x < int_range_end) {
        return noise_detail::cell_in_range(x);
    }
    if (!std::isfinite(x)) {
        return 0;
    }
    // The index taken modulo 2^32, which keeps every byte the hashes read; fmod is exact.
    double index = std::fmod(std::trunc(x), two_to_the_32);
    if (!(x > 0)) {
        index -= 1.0;
    }
    if (index < 0.0) {
        index += two_to_the_32;
    }
    // 0 <= index < 2^32 now (an index of -1 has become 2^32 - 1); back to two's complement.
    const auto bits = static_cast<std::uint32_t>(index);
    return bits <= INT_MAX ? static_cast<int>(bits) : -static_cast<int>(~bits) - 1;
}

int wrap_mod(int a, int b) {
    if (b == 0) {
        b = 1;
    }
    if (a > 0) {
        return a % b;  // never INT_MIN % -1: a is positive
    }
    // In 64 bits, -INT_MIN and b minus the remainder cannot overflow.
    const std::int64_t wide_b = b;
    std::int64_t wrapped = wide_b - (-std::int64_t{a}) % wide_b;
    if (wrapped < INT_MIN) {
        wrapped -= wide_b;  // b below -2^30 only; still congruent to a
    }
    return static_cast<int>(wrapped);
}

double grad_1d(int hash, float x) {
    return gradient_1d(hash, x);
}

float grad_2d(int hash, float x, float y) {
    return gradient_2d(hash, x, y);
}

float grad_3d(int hash, float x, float y, float z) {
    const float offsets[3] = {x, y, z};
    const unsigned h = static_cast<unsigned>(hash) & 15u;
    const double u = offsets[grad_3d_u[h]];
    const double v = offsets[grad_3d_v[h]];
    return static_cast<float>(grad_3d_u_sign[h] * u + grad_3d_v_sign[h] * v);
}

float grad_4d(int hash, float x, float y, float z, float w) {
    const float offsets[4] = {x, y, z, w};
    const unsigned h = static_cast<unsigned>(hash) & 31u;
    const int* terms = grad_4d_terms[h >> 3];
    const double first = sign_of_bit[h & 1] * offsets[terms[0]];
    const double second = sign_of_bit[(h >> 1) & 1] * offsets[terms[1]];
    const double third = sign_of_bit[(h >> 2) & 1] * offsets[terms[2]];
    return static_cast<float>(first + second + third);
}

float noise_1d(float x, int seed) {
    axis_cell cells[1];
    locate_all({x}, cells);
    int keys[1][2];
    low_byte_keys(cells, keys);
    int hashes[2];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_1d_from(cells[0], hashes);
}

float noise_2d(float x, float y, int seed) {
    const axis_cell cx = noise_detail::locate(x);
    const axis_cell cy = noise_detail::locate(y);
    const int b = noise_detail::seed_base(seed);
    // From the inside out: second byte of y, second byte of x, low byte of y, low byte of x.
    const int rows[2] = {cy.index, noise_detail::next_cell(cy.index)};
    const int columns[2] = {cx.index, noise_detail::next_cell(cx.index)};
    int hashes[4];
    for (int sy = 0; sy < 2; ++sy) {
        const int cj = rows[sy];
        const int a1 = noise_detail::perm_at(second_byte(cj), b);
        for (int sx = 0; sx < 2; ++sx) {
            const int ci = columns[sx];
            const int a2 = noise_detail::perm_at(second_byte(ci), a1);
            const int a3 = noise_detail::perm_at(noise_detail::low_byte(cj), a2);
            hashes[2 * sx + sy] = noise_detail::perm_at(noise_detail::low_byte(ci), a3);
        }
    }
    return noise_detail::noise_2d_from(cx, cy, hashes);
}

float noise_3d(float x, float y, float z, int seed) {
    axis_cell cells[3];
    locate_all({x, y, z}, cells);
    int keys[3][2];
    low_byte_keys(cells, keys);
    int hashes[8];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_3d_from(cells, hashes);
}

float noise_4d(float x, float y, float z, float w, int seed) {
    axis_cell cells[4];
    locate_all({x, y, z, w}, cells);
    int keys[4][2];
    low_byte_keys(cells, keys);
    int hashes[16];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_4d_from(cells, hashes);
}
