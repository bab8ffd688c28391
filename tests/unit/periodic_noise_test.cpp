#include "noise/periodic_noise.h"

#include <gtest/gtest.h>

#include "noise/gradient_noise.h"
#include "noise_scales.h"

namespace {

TEST(PeriodicNoise, OneDimensionalValues) {
    const struct {
        float x;
        int period;
        double times_scale;
    } cases[] = {
        {0.5f, 4, -1.5},  // inside the first period: noise_1d(0.5, 0)
        {4.5f, 4, -1.5},  // one period on (noise_1d(4.5, 0) is 0.75 times the scale)
        {8.5f, 4, -1.5},
        {3.5f, 4, -0.75},    // cell 3's second corner takes index 0, not 4
        {-0.5f, 4, 2.75},    // cell -1 has remainder -1, index 255: not a continuation of 3.5
        {-0.5f, 256, 2.75},  // with period 256 the two sides join
        {255.5f, 256, 2.75},
        {0.5f, 300, -1.5},    // a period above 256 ...
        {256.5f, 300, -1.5},  // ... shares indices between cells 256 apart
        {300.5f, 300, -1.5},
        {0.5f, 1, 0.0},    // one gradient on both corners: the terms cancel at 0.5
        {0.5f, -4, -1.5},  // a negative period acts as its magnitude
    };
    for (const auto& c : cases) {
        EXPECT_EQ(periodic_noise_1d(c.x, c.period, 0), scaled(c.times_scale, scale_1d))
            << "x " << c.x << " period " << c.period;
    }
}

TEST(PeriodicNoise, TwoToFourDimensionalValues) {
    // No second-byte steps in the 2D chain: noise_2d(0.5, 0.5, 1) is -0.75 times the scale.
    const struct {
        float x, y;
        double times_scale;
    } cases_2d[] = {
        {0.5f, 0.5f, 0.5}, {4.5f, 4.5f, 0.5}, {-0.5f, -0.5f, 0.75}, {3.5f, 3.5f, -0.25}};
    for (const auto& c : cases_2d) {
        EXPECT_EQ(periodic_noise_2d(c.x, c.y, 4, 4, 1), scaled(c.times_scale, scale_2d))
            << "(" << c.x << ", " << c.y << ")";
    }

    EXPECT_EQ(periodic_noise_3d(0.5f, 0.5f, 0.5f, 2, 3, 4, 0), scaled(0.25, scale_3d));
    EXPECT_EQ(periodic_noise_3d(2.5f, 3.5f, 4.5f, 2, 3, 4, 0), scaled(0.25, scale_3d));
    EXPECT_EQ(periodic_noise_3d(2.5f, 3.5f, 4.5f, 4, 3, 2, 0), scaled(-0.25, scale_3d));

    EXPECT_EQ(periodic_noise_4d(0.5f, 0.5f, 0.5f, 0.5f, 2, 3, 4, 5, 7), scaled(0.1875, scale_4d));
    EXPECT_EQ(periodic_noise_4d(2.5f, 3.5f, 4.5f, 5.5f, 2, 3, 4, 5, 7), scaled(0.1875, scale_4d));
}

// Where every corner's cell index c satisfies 0 <= c < period, the 1D, 3D and 4D variants are
// their plain counterparts.
TEST(PeriodicNoise, MatchesPlainNoiseInsideTheFirstPeriod) {
    const float points[][4] = {{1.3f, 2.7f, 0.15f, 3.9f}, {0.05f, 3.5f, 2.25f, 1.6f}};
    for (const auto& p : points) {
        EXPECT_EQ(periodic_noise_1d(p[0], 5, 3), noise_1d(p[0], 3));
        EXPECT_EQ(periodic_noise_3d(p[0], p[1], p[2], 5, 6, 7, 3), noise_3d(p[0], p[1], p[2], 3));
        EXPECT_EQ(periodic_noise_4d(p[0], p[1], p[2], p[3], 5, 6, 7, 8, 3),
                  noise_4d(p[0], p[1], p[2], p[3], 3));
    }
}

// Moving a coordinate by its period on either side of 0 (dyadic fractions keep the moved value
// exact) repeats the value; a negative period gives the values of its magnitude.
TEST(PeriodicNoise, RepeatsWithThePeriodOnEachSideOfZero) {
    const struct {
        float x, y;
        int px, py;
    } cases[] = {{0.25f, 1.625f, 3, 5},     {-0.25f, -1.625f, 3, 5}, {7.75f, 2.125f, 300, 2},
                 {-7.75f, -2.125f, 300, 2}, {1.375f, 0.5f, 1, 257},  {-1.375f, -0.5f, 1, 257}};
    for (const auto& c : cases) {
        // Away from 0 so the moved point stays on the same side.
        const float sx = c.x > 0 ? 1.0f : -1.0f;
        const float sy = c.y > 0 ? 1.0f : -1.0f;
        const float dx = sx * static_cast<float>(c.px);
        const float dy = sy * static_cast<float>(c.py);
        const float z = 0.375f;
        EXPECT_EQ(periodic_noise_1d(c.x + dx, c.px, 2), periodic_noise_1d(c.x, c.px, 2));
        EXPECT_EQ(periodic_noise_2d(c.x + dx, c.y + dy, c.px, c.py, 2),
                  periodic_noise_2d(c.x, c.y, c.px, c.py, 2));
        EXPECT_EQ(periodic_noise_3d(c.x, c.y + dy, z, c.px, c.py, 4, 2),
                  periodic_noise_3d(c.x, c.y, z, c.px, c.py, 4, 2));
        EXPECT_EQ(periodic_noise_4d(c.x + dx, c.y, z, z, c.px, c.py, 4, 4, 2),
                  periodic_noise_4d(c.x, c.y, z, z, c.px, c.py, 4, 4, 2));
        EXPECT_EQ(periodic_noise_2d(c.x, c.y, -c.px, -c.py, 2),
                  periodic_noise_2d(c.x, c.y, c.px, c.py, 2));
    }
}

TEST(PeriodicNoise, ZeroAtEveryLatticePoint) {
    for (int i = -5; i <= 5; ++i) {
        const float x = static_cast<float>(i);
        EXPECT_EQ(periodic_noise_1d(x, 4, 0), 0.0f) << x;
        for (int j = -5; j <= 5; ++j) {
            const float y = static_cast<float>(j);
            EXPECT_EQ(periodic_noise_2d(x, y, 4, 3, 1), 0.0f) << x << ", " << y;
            EXPECT_EQ(periodic_noise_3d(x, y, -x, 2, 3, 4, 0), 0.0f) << x << ", " << y;
            EXPECT_EQ(periodic_noise_4d(x, y, -y, x, 2, 3, 4, 5, 7), 0.0f) << x << ", " << y;
        }
    }
}

// A period of 0 is outside the domain; it acts as period 1 rather than dividing by zero.
TEST(PeriodicNoise, PeriodZeroActsAsPeriodOne) {
    for (float x : {0.5f, 1.3f, -2.7f}) {
        EXPECT_EQ(periodic_noise_1d(x, 0, 0), periodic_noise_1d(x, 1, 0)) << x;
        EXPECT_EQ(periodic_noise_2d(x, 0.7f, 0, 4, 1), periodic_noise_2d(x, 0.7f, 1, 4, 1)) << x;
        EXPECT_EQ(periodic_noise_3d(x, 0.7f, x, 3, 0, 0, 2),
                  periodic_noise_3d(x, 0.7f, x, 3, 1, 1, 2))
            << x;
        EXPECT_EQ(periodic_noise_4d(x, x, x, x, 0, 0, 0, 0, 3),
                  periodic_noise_4d(x, x, x, x, 1, 1, 1, 1, 3))
            << x;
    }
}

}  // namespace
