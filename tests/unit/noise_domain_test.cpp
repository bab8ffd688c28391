// Arguments outside the noise functions' working range: any seed, any float coordinate, any
// period. Each gives a defined value (the sanitized build checks there is no undefined step
// on the way), and the values follow the rules the headers state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "noise/gradient_noise.h"
#include "noise/periodic_noise.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr float two_to_31 = 2147483648.0f;

// Every noise function with one call shape. The periodic ones take period 256 on every axis,
// which divides 2^32, so they keep the plain functions' periodicity far from the origin too.
struct noise_function {
    const char* name;
    int dims;
    float (*call)(const float (&p)[4], int seed);
};

const noise_function functions[] = {
    {"noise_1d", 1, [](const float (&p)[4], int seed) { return noise_1d(p[0], seed); }},
    {"noise_2d", 2, [](const float (&p)[4], int seed) { return noise_2d(p[0], p[1], seed); }},
    {"noise_3d", 3, [](const float (&p)[4], int seed) { return noise_3d(p[0], p[1], p[2], seed); }},
    {"noise_4d", 4,
     [](const float (&p)[4], int seed) { return noise_4d(p[0], p[1], p[2], p[3], seed); }},
    {"periodic_noise_1d", 1,
     [](const float (&p)[4], int seed) { return periodic_noise_1d(p[0], 256, seed); }},
    {"periodic_noise_2d", 2,
     [](const float (&p)[4], int seed) { return periodic_noise_2d(p[0], p[1], 256, 256, seed); }},
    {"periodic_noise_3d", 3,
     [](const float (&p)[4], int seed) {
         return periodic_noise_3d(p[0], p[1], p[2], 256, 256, 256, seed);
     }},
    {"periodic_noise_4d", 4,
     [](const float (&p)[4], int seed) {
         return periodic_noise_4d(p[0], p[1], p[2], p[3], 256, 256, 256, 256, seed);
     }},
};

constexpr float point[4] = {0.3f, -1.7f, 2.2f, 5.9f};

// The point with one axis replaced.
void with_axis(int axis, float value, float (&p)[4]) {
    for (int a = 0; a < 4; ++a) {
        p[a] = a == axis ? value : point[a];
    }
}

TEST(NoiseDomain, AnySeedSelectsTheFieldOfItsLowByte) {
    for (const noise_function& f : functions) {
        for (int seed : {-1, -256, -255, 600, 100000, INT_MIN, INT_MIN + 3, INT_MAX}) {
            const int low_byte = static_cast<int>(static_cast<unsigned>(seed) & 255u);
            EXPECT_EQ(f.call(point, seed), f.call(point, low_byte)) << f.name << " seed " << seed;
        }
    }
}

TEST(NoiseDomain, NonFiniteCoordinatesGiveNaN) {
    for (const noise_function& f : functions) {
        for (int axis = 0; axis < f.dims; ++axis) {
            for (float bad : {nan_f, inf_f, -inf_f}) {
                float p[4];
                with_axis(axis, bad, p);
                EXPECT_TRUE(std::isnan(f.call(p, 7))) << f.name << " axis " << axis << " " << bad;
            }
        }
    }
}

// Beyond ±2^31 the cell index wraps to 32 bits, so the value is the one at the nearby whole
// number with the same low 16 bits of cell index and the same side of zero.
TEST(NoiseDomain, FarCoordinatesKeepTheFieldsPeriods) {
    const struct {
        float far, near;
    } pairs[] = {
        {two_to_31, 65536.0f},
        {-two_to_31, 0.0f},  // cell -2^31 - 1 wraps to INT_MAX: bytes 255, like cell -1
        {two_to_31 + 768.0f, 768.0f},
        {-two_to_31 - 768.0f, -768.0f},
        {3.0e38f, 65536.0f},
        {-3.0e38f, 0.0f},
    };
    for (const noise_function& f : functions) {
        for (int axis = 0; axis < f.dims; ++axis) {
            for (const auto& pair : pairs) {
                float far[4];
                float near[4];
                with_axis(axis, pair.far, far);
                with_axis(axis, pair.near, near);
                EXPECT_EQ(f.call(far, 11), f.call(near, 11))
                    << f.name << " axis " << axis << " at " << pair.far;
            }
        }
    }
}

// A periodic axis takes the remainder of the whole wrapped cell index, so with periods that are
// no power of two every bit of a far index counts. At a far whole number above zero only the
// corner at the index weighs in (offset 0), so the value is that at the whole number in the
// second period whose remainder has the same low byte. fast_floor gives the index by its own
// arithmetic; each mantissa is odd, so every shift leaves its lowest bit somewhere else.
TEST(NoiseDomain, FarPeriodicCellsKeepEveryBitOfTheIndex) {
    for (float mantissa : {16777213.0f, 12345679.0f, 8388609.0f}) {
        for (int exponent = 31; exponent < 80; ++exponent) {
            const float far = std::ldexp(mantissa, exponent - 23);
            const int cell = fast_floor(far);
            for (int period : {257, 1000, 65521, 1000003}) {
                const auto byte = static_cast<int>(static_cast<unsigned>(cell % period) & 255u);
                const auto near = static_cast<float>(period + byte);
                EXPECT_EQ(periodic_noise_2d(far, 0.3f, period, 7, 5),
                          periodic_noise_2d(near, 0.3f, period, 7, 5))
                    << far << " period " << period;
            }
        }
    }
}

bool same_value(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

TEST(NoiseDomain, EveryPeriodIsSafe) {
    const float xs[] = {0.5f, -0.5f, 1234.25f, two_to_31, -two_to_31, 3.0e38f, -3.0e38f, nan_f};
    for (float x : xs) {
        // Periods 0 and -1 act as 1.
        EXPECT_TRUE(same_value(periodic_noise_1d(x, 0, 0), periodic_noise_1d(x, 1, 0))) << x;
        EXPECT_TRUE(same_value(periodic_noise_1d(x, -1, 0), periodic_noise_1d(x, 1, 0))) << x;
        // INT_MIN leaves every cell index as it is: the 1D and 3D chains are then the plain ones.
        EXPECT_TRUE(same_value(periodic_noise_1d(x, INT_MIN, 0), noise_1d(x, 0))) << x;
        EXPECT_TRUE(same_value(periodic_noise_3d(0.3f, x, 0.6f, INT_MIN, INT_MIN, INT_MIN, 2),
                               noise_3d(0.3f, x, 0.6f, 2)))
            << x;
        // The other extremes, with the far and NaN coordinates, on the 2D and 4D forms.
        for (int period : {INT_MAX, -INT_MAX, -2}) {
            EXPECT_EQ(std::isnan(periodic_noise_2d(x, x, period, period, 3)), std::isnan(x)) << x;
            EXPECT_EQ(std::isnan(periodic_noise_4d(x, 0.5f, x, 0.5f, period, -1, period, 0, 3)),
                      std::isnan(x))
                << x;
        }
    }
}

}  // namespace
