#include "terrain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "noise/gradient_noise.h"

namespace {

class TerrainGridTest : public ::testing::Test {
  protected:
    void SetUp() override { generate_terrain_grid(*grid); }

    // 33 x 33 records are 26 kB: keep them off the stack.
    std::unique_ptr<terrain_grid> grid = std::make_unique<terrain_grid>();
};

// The colour formulas evaluated for a record whose height h and colour coordinates are given.
terrain_vertex expected_colour(float h, float u, float v) {
    const double hd = h;
    terrain_vertex out{};
    out.r = static_cast<float>(1.0 - (1.0 - hd) * (1.5 - 0.5 * noise_2d(u, v, 3)));
    out.g = static_cast<float>(1.0 - (1.0 - hd) * (1.5 - 0.25 * noise_2d(u, v, 4)));
    out.b = static_cast<float>(1.0 - (1.0 - hd) * (1.25 - 0.25 * noise_2d(u, v, 5)));
    return out;
}

bool same_colour(const terrain_vertex& a, const terrain_vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// FNV-1a over the grid's bytes: every stored float, bit for bit.
std::uint64_t digest(const terrain_grid& grid) {
    unsigned char bytes[sizeof(terrain_grid)];
    std::memcpy(bytes, &grid, sizeof bytes);
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

TEST_F(TerrainGridTest, MatchesTheGridOfAnUnoptimisedBuild) {
    // Taken once from a build at -O0. The noise and the grid are built with optimisations that
    // must not change one bit of a result; a compiler that contracts or vectorises away a
    // float rounding shows up here.
    EXPECT_EQ(digest(*grid), 0xd346398fa85429a4ull);
}

TEST_F(TerrainGridTest, EveryGenerationWritesTheSameBits) {
    // Start the second grid from garbage: every byte of it must be overwritten.
    auto again = std::make_unique<terrain_grid>();
    std::memset(again.get(), 0xA5, sizeof(terrain_grid));
    generate_terrain_grid(*again);
    EXPECT_EQ(std::memcmp(grid.get(), again.get(), sizeof(terrain_grid)), 0);
}

TEST_F(TerrainGridTest, PositionsCoverTheSquareOneUnitApart) {
    for (int i = 0; i < terrain_size; ++i) {
        for (int j = 0; j < terrain_size; ++j) {
            EXPECT_EQ((*grid)[i][j].x, static_cast<float>(i - 16)) << i << "," << j;
            EXPECT_EQ((*grid)[i][j].y, static_cast<float>(j - 16)) << i << "," << j;
        }
    }
}

TEST_F(TerrainGridTest, LatticeVerticesSitAtHeightOne) {
    // Every fourth index samples the height noise at whole numbers, where it is 0.
    int lattice = 0;
    for (int i = 0; i < terrain_size; i += 4) {
        for (int j = 0; j < terrain_size; j += 4) {
            EXPECT_EQ((*grid)[i][j].z, 1.0f) << i << "," << j;
            ++lattice;
        }
    }
    EXPECT_EQ(lattice, 81);
}

TEST_F(TerrainGridTest, HeightFollowsTheQuarterUnitNoise) {
    // [2][2] samples (0.5, 0.5) with seed 1: -0.75 times the 2D scale, so z = 1 + e.
    EXPECT_NEAR((*grid)[2][2].z, 1.0 - 0.75 * 0.507, 1e-6);
}

TEST_F(TerrainGridTest, CornerColourComesFromTheNoiseAtPoint333) {
    const float c = static_cast<float>(0.333);
    const terrain_vertex expected = expected_colour(0.5f, c, c);
    EXPECT_TRUE(same_colour((*grid)[0][0], expected))
        << (*grid)[0][0].r << " " << (*grid)[0][0].g << " " << (*grid)[0][0].b;
}

TEST_F(TerrainGridTest, ColourCoordinatesAreRoundedOnceFromDouble) {
    // Dividing in float first moves u by one ulp at these ten columns; that must not happen.
    int told_apart = 0;
    for (int i : {4, 7, 10, 13, 16, 19, 22, 26, 29, 32}) {
        const float u_double = static_cast<float>(i / 3.0 + 0.333);
        const float u_float = static_cast<float>(i) / 3.0f + 0.333f;
        ASSERT_NE(u_double, u_float) << i;
        for (int j : {0, 32}) {
            const terrain_vertex& got = (*grid)[i][j];
            const float h = static_cast<float>(got.z / 2.0);
            const float v = static_cast<float>(j / 3.0 + 0.333);
            EXPECT_TRUE(same_colour(got, expected_colour(h, u_double, v))) << i << "," << j;
            if (!same_colour(got, expected_colour(h, u_float, v))) {
                ++told_apart;
            }
        }
    }
    // At least one of these colours shows the difference, or the check above proves nothing.
    EXPECT_GT(told_apart, 0);
}

}  // namespace
