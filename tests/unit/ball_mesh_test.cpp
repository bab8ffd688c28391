/*
 * Checks where compute_ball_vertices puts a ball's vertices around a centre: one apex above and
 * one below on the vertical axis, and an upper and a lower ring, with every point 0.1 from the
 * centre. all_points collects every vertex for the distance check. The other tests fix each ring's
 * height and bearing, and pin the exact coordinates at the origin.
 */
#include "ball_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;

std::vector<point3d> all_points(const ball_vertices& v) {
    std::vector<point3d> points{v.top, v.bottom};
    points.insert(points.end(), std::begin(v.upper), std::end(v.upper));
    points.insert(points.end(), std::begin(v.lower), std::end(v.lower));
    return points;
}

TEST(BallMeshTest, EveryPointLiesOneTenthFromTheCentre) {
    for (const vec3& c :
         {vec3{0.0f, 0.0f, 0.0f}, vec3{3.25f, -7.5f, 1.125f}, vec3{-12.3f, 15.7f, 0.8f}}) {
        for (const point3d& p : all_points(compute_ball_vertices(c))) {
            const double d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) +
                                       (p.z - c.z) * (p.z - c.z));
            EXPECT_NEAR(d, 0.1, 1e-10) << c.x << "," << c.y << "," << c.z;
        }
    }
}

TEST(BallMeshTest, RingsAlternateAroundTheAxis) {
    // Measured from +y towards +x: the lower ring at multiples of 72 degrees, the upper ring
    // halfway between; apexes straight above and below.
    const vec3 c{3.25f, -7.5f, 1.125f};
    const ball_vertices v = compute_ball_vertices(c);
    EXPECT_EQ(v.top.x, c.x);
    EXPECT_EQ(v.top.y, c.y);
    EXPECT_DOUBLE_EQ(v.top.z, c.z + 0.1);
    EXPECT_EQ(v.bottom.x, c.x);
    EXPECT_EQ(v.bottom.y, c.y);
    EXPECT_DOUBLE_EQ(v.bottom.z, c.z - 0.1);
    for (int k = 0; k < 5; ++k) {
        // The arguments are swapped from the usual atan2(y, x), so the bearing is measured from +y
        // towards +x.
        const double lower = std::atan2(v.lower[k].x - c.x, v.lower[k].y - c.y);
        const double upper = std::atan2(v.upper[k].x - c.x, v.upper[k].y - c.y);
        // remainder by 2 pi folds the difference into [-pi, pi], so a bearing returned one full
        // turn away from the expected value still counts as a match.
        EXPECT_NEAR(std::remainder(lower - k * 0.4 * pi, 2 * pi), 0.0, 1e-9) << k;
        EXPECT_NEAR(std::remainder(upper - (k * 0.4 - 0.2) * pi, 2 * pi), 0.0, 1e-9) << k;
        EXPECT_DOUBLE_EQ(v.upper[k].z, c.z + 0.05) << k;
        EXPECT_DOUBLE_EQ(v.lower[k].z, c.z - 0.05) << k;
    }
}

TEST(BallMeshTest, FirstRingPointsAtTheOrigin) {
    const ball_vertices v = compute_ball_vertices(vec3{0.0f, 0.0f, 0.0f});
    // At 0.05 above the centre, the horizontal radius is sqrt(0.01 - 0.0025), about 0.0866. At -36
    // degrees this gives x = 0.0866 sin(-36°) ≈ -0.0509 and y = 0.0866 cos(36°) ≈ 0.0701.
    EXPECT_NEAR(v.upper[0].x, -0.0509037, 5e-7);
    EXPECT_NEAR(v.upper[0].y, 0.0700629, 5e-7);
    EXPECT_EQ(v.upper[0].z, 0.05);
    // The angle is 2 pi, whose sine in double is a tiny negative number, kept unrounded.
    EXPECT_LT(v.lower[0].x, 0.0);
    EXPECT_NEAR(v.lower[0].x, -2.1e-17, 0.05e-17);
    EXPECT_NEAR(v.lower[0].y, 0.08660254037, 1e-15);
    EXPECT_EQ(v.lower[0].z, -0.05);
}

}  // namespace
