#include "noise/gradient_noise.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "noise_scales.h"

namespace {

TEST(CellIndex, ZeroAndNegativeWholeNumbersFallInTheCellBelow) {
    const struct {
        double x;
        int cell;
    } cases[] = {{0.0, -1},
                 {-0.0, -1},
                 {0.5, 0},
                 {1.0, 1},
                 {2.75, 2},
                 {-0.5, -1},
                 {-1.0, -2},
                 {-2.0, -3},
                 {-2.5, -3},
                 {1e-300, 0},
                 // The ends of the int range, and beyond it the index modulo 2^32.
                 {2147483647.5, INT_MAX},
                 {-2147483647.5, INT_MIN},
                 {2147483648.0, INT_MIN},
                 {-2147483648.0, INT_MAX},
                 {4294967301.5, 5},
                 {-4294967296.5, -1},
                 {1e300, 0},
                 {std::nan(""), 0},
                 {HUGE_VAL, 0},
                 {-HUGE_VAL, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(fast_floor(c.x), c.cell) << "x = " << c.x;
    }
}

TEST(CellIndex, WrapModGivesTheModulusForZeroAndNegativeMultiples) {
    const struct {
        int a, b, wrapped;
    } cases[] = {{5, 4, 1},
                 {4, 4, 0},
                 {0, 4, 4},
                 {-1, 4, 3},
                 {-4, 4, 4},
                 {-5, 4, 3},
                 {-512, 256, 256},
                 {300, 256, 44},
                 // Outside the usual range: -INT_MIN overflows an int, 0 acts as 1, and a
                 // negative b keeps the formula unless its result would leave the int range.
                 {INT_MIN, 256, 256},
                 {INT_MIN, 3, 1},
                 {5, 0, 0},
                 {0, 0, 1},
                 {-7, 0, 1},
                 {-3, -5, -8},
                 {INT_MIN, -1, -1},
                 {INT_MAX, -1, 0},
                 {0, INT_MIN, INT_MIN},
                 {-1, INT_MIN, -1},
                 {INT_MIN, INT_MIN, INT_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_mod(c.a, c.b), c.wrapped) << c.a << " wrapped by " << c.b;
    }
}

// Distinct offsets (1, 10, 100, 1000) make every gradient row show as its own value, and
// sweeping the hash over 0..255 checks that the bits above each selector's width are ignored.
TEST(Gradients, EveryHashSelectsItsRowAndHighBitsAreIgnored) {
    const double rows_1d[16] = {1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -8};
    const float rows_2d[8] = {21, 19, -19, -21, 12, -8, 8, -12};
    // Rows 12 to 15 repeat rows 0, 9, 1 and 11.
    const float rows_3d[16] = {11,  9,  -9,  -11,  101, 99, -99, -101,
                               110, 90, -90, -110, 11,  90, 9,   -110};
    const float rows_4d[32] = {111,  109,  91,  89,  -89,  -91,  -109,  -111,
                               1011, 1009, 991, 989, -989, -991, -1009, -1011,
                               1101, 1099, 901, 899, -899, -901, -1099, -1101,
                               1110, 1090, 910, 890, -890, -910, -1090, -1110};
    for (int h = 0; h < 256; ++h) {
        EXPECT_EQ(grad_1d(h, 1.0f), rows_1d[h & 15]) << "hash " << h;
        EXPECT_EQ(grad_1d(h, -0.5f), -0.5 * rows_1d[h & 15]) << "hash " << h;
        EXPECT_EQ(grad_2d(h, 1.0f, 10.0f), rows_2d[h & 7]) << "hash " << h;
        EXPECT_EQ(grad_3d(h, 1.0f, 10.0f, 100.0f), rows_3d[h & 15]) << "hash " << h;
        EXPECT_EQ(grad_4d(h, 1.0f, 10.0f, 100.0f, 1000.0f), rows_4d[h & 31]) << "hash " << h;
    }
}

TEST(GradientNoise, OneDimensionalValues) {
    const struct {
        float x;
        int seed;
        double times_scale;
    } cases[] = {
        {0.5f, 0, -1.5},                       // hashes 236 and 32: gradients -5 and +1
        {-0.5f, 0, 2.75},                      // cell -1 reads byte 255
        {4.5f, 0, 0.75},   {256.5f, 0, -1.5},  // the 1D field repeats every 256 cells
        {0.5f, 256, -1.5},                     // seeds 256 to 511 repeat 0 to 255
    };
    for (const auto& c : cases) {
        EXPECT_EQ(noise_1d(c.x, c.seed), scaled(c.times_scale, scale_1d))
            << "x " << c.x << " seed " << c.seed;
    }
}

TEST(GradientNoise, TwoDimensionalValues) {
    const struct {
        float x, y;
        int seed;
        double times_scale;
    } cases[] = {
        {0.5f, 0.5f, 1, -0.75},      // hashes 235, 216, 11, 33
        {65536.5f, 0.5f, 1, -0.75},  // the second byte repeats only every 65536 cells
        {256.5f, 0.5f, 1, 0.25},     // ...so 256 cells on is another value
        {0.5f, 0.5f, 3, 1.0},       {1.5f, 2.5f, 5, 1.0},
        {-0.5f, 0.5f, 1, -1.0},  // cell -1: low and second byte 255
        {0.5f, 0.5f, 259, 1.0},  // seed 259 is seed 3
    };
    for (const auto& c : cases) {
        EXPECT_EQ(noise_2d(c.x, c.y, c.seed), scaled(c.times_scale, scale_2d))
            << "(" << c.x << ", " << c.y << ") seed " << c.seed;
    }
}

TEST(GradientNoise, ThreeAndFourDimensionalValues) {
    // Corner hashes 241, 161, 34, 251, 115, 249, 99, 181.
    EXPECT_EQ(noise_3d(0.5f, 0.5f, 0.5f, 0), scaled(0.25, scale_3d));
    // Cell -1 on x gives hashes 185, 44, 92, 107 for its four corners.
    EXPECT_EQ(noise_3d(-0.5f, 0.5f, 0.5f, 0), scaled(0.625, scale_3d));
    EXPECT_EQ(noise_3d(-0.5f, 0.5f, 0.5f, 256), scaled(0.625, scale_3d));
    EXPECT_EQ(noise_4d(0.5f, 0.5f, 0.5f, 0.5f, 0), scaled(1.0 / 16.0, scale_4d));
    EXPECT_EQ(noise_4d(0.5f, 0.5f, 0.5f, 0.5f, 256), scaled(1.0 / 16.0, scale_4d));
}

// Whole numbers on both sides of 0, including 0 and the negatives that the cell index rule puts
// at offset 1 of the cell below.
TEST(GradientNoise, ZeroAtEveryLatticePoint) {
    for (int seed : {0, 1, 3, 5, 200}) {
        for (int i = -4; i <= 4; ++i) {
            const float x = static_cast<float>(i);
            EXPECT_EQ(noise_1d(x, seed), 0.0f) << x;
            for (int j = -4; j <= 4; ++j) {
                const float y = static_cast<float>(j);
                EXPECT_EQ(noise_2d(x, y, seed), 0.0f) << x << ", " << y;
                for (int k = -3; k <= 3; ++k) {
                    const float z = static_cast<float>(k);
                    EXPECT_EQ(noise_3d(x, y, z, seed), 0.0f) << x << ", " << y << ", " << z;
                    for (int l = -2; l <= 2; ++l) {
                        const float w = static_cast<float>(l);
                        EXPECT_EQ(noise_4d(x, y, z, w, seed), 0.0f)
                            << x << ", " << y << ", " << z << ", " << w;
                    }
                }
            }
        }
    }
}

// Moving one coordinate by the repeat length keeps its fraction exact at these points, so the
// value must not change at all: 256 cells for 1D, 3D and 4D, 65536 for 2D.
TEST(GradientNoise, FieldsRepeatAlongEveryAxis) {
    const float points[][4] = {{3.25f, -1.75f, 0.375f, 7.125f},
                               {-3.25f, 0.625f, -5.5f, -0.875f},
                               {0.125f, 100.75f, 2.0f, -200.25f}};
    for (const auto& p : points) {
        EXPECT_EQ(noise_1d(p[0] + 256.0f, 2), noise_1d(p[0], 2)) << p[0];
        EXPECT_EQ(noise_2d(p[0] + 65536.0f, p[1], 4), noise_2d(p[0], p[1], 4)) << p[0];
        EXPECT_EQ(noise_2d(p[0], p[1] + 65536.0f, 4), noise_2d(p[0], p[1], 4)) << p[1];
        for (int axis = 0; axis < 4; ++axis) {
            float moved[4] = {p[0], p[1], p[2], p[3]};
            moved[axis] += 256.0f;
            EXPECT_EQ(noise_3d(moved[0], moved[1], moved[2], 7), noise_3d(p[0], p[1], p[2], 7))
                << "axis " << axis;
            EXPECT_EQ(noise_4d(moved[0], moved[1], moved[2], moved[3], 7),
                      noise_4d(p[0], p[1], p[2], p[3], 7))
                << "axis " << axis;
        }
    }
}

TEST(GradientNoise, SeedsAbove255RepeatTheField) {
    for (int seed = 0; seed < 256; ++seed) {
        EXPECT_EQ(noise_1d(1.3f, seed + 256), noise_1d(1.3f, seed));
        EXPECT_EQ(noise_2d(1.3f, -2.6f, seed + 256), noise_2d(1.3f, -2.6f, seed));
        EXPECT_EQ(noise_3d(1.3f, -2.6f, 0.7f, seed + 256), noise_3d(1.3f, -2.6f, 0.7f, seed));
        EXPECT_EQ(noise_4d(1.3f, -2.6f, 0.7f, 9.1f, seed + 256),
                  noise_4d(1.3f, -2.6f, 0.7f, 9.1f, seed));
    }
}

// Neighbouring cells must agree on the corner they share. The crossings at 0 and at 256 are the
// ones where the second corner's bytes must come from (cell index + 1) itself: at 256 the 2D
// second byte changes from 0 to 1.
TEST(GradientNoise, ContinuousAcrossCellBoundaries) {
    const float eps = 1.0f / 4096.0f;
    const float slope_limit = 0.01f;  // far above eps times the steepest slope, far below a jump
    for (float edge : {-1.0f, 0.0f, 1.0f, 255.0f, 256.0f}) {
        for (float other : {0.3f, -0.6f, 17.45f}) {
            EXPECT_NEAR(noise_1d(edge - eps, 0), noise_1d(edge + eps, 0), slope_limit) << edge;
            EXPECT_NEAR(noise_2d(edge - eps, other, 1), noise_2d(edge + eps, other, 1), slope_limit)
                << edge << ", " << other;
            EXPECT_NEAR(noise_2d(other, edge - eps, 1), noise_2d(other, edge + eps, 1), slope_limit)
                << other << ", " << edge;
            EXPECT_NEAR(noise_3d(other, edge - eps, other, 2),
                        noise_3d(other, edge + eps, other, 2), slope_limit);
            EXPECT_NEAR(noise_4d(other, other, other, edge - eps, 3),
                        noise_4d(other, other, other, edge + eps, 3), slope_limit);
        }
    }
}

TEST(GradientNoise, ValuesStayWithinTheirBounds) {
    float largest_1d = 0.0f;
    for (int seed = 0; seed < 256; ++seed) {
        for (int i = -512; i <= 512; ++i) {
            largest_1d =
                std::fmax(largest_1d, std::fabs(noise_1d(static_cast<float>(i) / 8.0f, seed)));
        }
    }
    EXPECT_LE(largest_1d, 0.752f);

    float largest_2d = 0.0f;
    float largest_3d = 0.0f;
    for (int seed = 0; seed < 8; ++seed) {
        for (int i = -80; i <= 80; ++i) {
            for (int j = -80; j <= 80; ++j) {
                const float x = static_cast<float>(i) * 0.23f;
                const float y = static_cast<float>(j) * 0.19f;
                largest_2d = std::fmax(largest_2d, std::fabs(noise_2d(x, y, seed)));
                largest_3d = std::fmax(largest_3d, std::fabs(noise_3d(x, y, x - y, seed)));
            }
        }
    }
    EXPECT_LE(largest_2d, 0.767f);
    EXPECT_LE(largest_3d, 0.971f);
}

}  // namespace
