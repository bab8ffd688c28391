/*
 * Tests the held object's sway and its vertex table. sway_weight turns ticks since a click into a
 * weight, and compute_sway_direction scales noise offsets on an up vector by that weight and then
 * normalises the result. The table tests check the two boxes' corners and colours, the single
 * translucent vertex, and that triangles pair up into faces.
 */
#include "held_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "noise/gradient_noise.h"

namespace {

// The rows fit a linear fall of 1 - t/9 to zero at tick 9 (tick 3 gives 2/3), then a linear rise
// of (t - 9)/120 (tick 10 gives 1/120, tick 69 gives 60/120 = 0.5), held at 1 from tick 129 on,
// even for huge counts; comparisons are exact against float-rounded values.
TEST(SwayWeightTest, FallsToTheLaunchAndReturnsOverOneSecond) {
    struct row {
        std::int32_t ticks_since_click;
        float weight;
    };
    for (const row& r :
         {row{0, 1.0f}, row{3, 0.6666666865348816f}, row{9, 0.0f}, row{10, 0.008333333767950535f},
          row{69, 0.5f}, row{129, 1.0f}, row{130, 1.0f}, row{2000000000, 1.0f}}) {
        EXPECT_EQ(sway_weight(r.ticks_since_click), r.weight) << r.ticks_since_click;
    }
}

// Rest is the exact unit up vector, so any leftover noise offset, however small, fails here.
void expect_rest(const sway_direction& d) {
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, 1.0);
    EXPECT_EQ(d.z, 0.0);
}

// Weight 0 at nine ticks removes every noise offset, so the tick count cannot matter.
TEST(SwayDirectionTest, RestsAtTheLaunchTick) {
    for (std::int32_t tick : {0, 137, 250, 1234, 99999}) {
        SCOPED_TRACE(tick);
        expect_rest(compute_sway_direction(tick, 9));
    }
}

// With weight 1, the rest here must come from the noise itself: tick / 500 is a whole number,
// where the offsets are expected to be exactly zero.
TEST(SwayDirectionTest, RestsWheneverTheTickCountIsAMultipleOf500) {
    for (std::int32_t tick : {0, 500, 7500, 128000, 1000000}) {
        SCOPED_TRACE(tick);
        expect_rest(compute_sway_direction(tick, 0));
    }
}

// Mirrors the computation step by step, rounding each component and the length to float where the
// code does, so exact equality fails if the order of rounding changes; the nonzero x shows these
// rows are not at rest.
TEST(SwayDirectionTest, DividesTheFloatSwayByItsFloatLength) {
    // The sway vector and its length are stored as float, the quotients kept in double.
    struct row {
        std::int32_t tick_count, ticks_since_click;
    };
    for (const row& r : {row{250, 0}, row{1234, 3}, row{99999, 200}}) {
        SCOPED_TRACE(r.tick_count);
        const double w = sway_weight(r.ticks_since_click);
        const float time = static_cast<float>(r.tick_count / 500.0);
        const float sx = static_cast<float>(noise_1d(time, 0) * w / 30.0);
        const float sy = static_cast<float>(1.0 + noise_1d(time, 1) * w / 30.0);
        const float sz = static_cast<float>(noise_1d(time, 2) * w / 30.0);
        const double sum = static_cast<double>(sx) * sx + static_cast<double>(sy) * sy +
                           static_cast<double>(sz) * sz;
        const float length = static_cast<float>(std::pow(sum, 0.5));

        const sway_direction d = compute_sway_direction(r.tick_count, r.ticks_since_click);
        EXPECT_NE(d.x, 0.0);
        EXPECT_EQ(d.x, sx / static_cast<double>(length));
        EXPECT_EQ(d.y, sy / static_cast<double>(length));
        EXPECT_EQ(d.z, sz / static_cast<double>(length));
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-7);
    }
}

TEST(SwayDirectionTest, HalfwayThroughTheFirstNoiseCell) {
    // tick 250 is noise time 0.5, where seed 0 gives -1.5 times the 1D scale.
    const sway_direction d = compute_sway_direction(250, 0);
    // The tolerance is 3% of the expected offset, which leaves room for the small change that
    // normalisation makes.
    EXPECT_NEAR(d.x, -1.5 * 0.188 / 30.0, 0.03 * 1.5 * 0.188 / 30.0);
}

// The first half of the table is box one, the second half box two.
constexpr int vertex_count = held_triangle_count * 3;
constexpr int box1_vertices = vertex_count / 2;

// Each channel encodes one axis: 0.2 at one face, 0.7 at the other, so corner (0.1, 1.4, -0.2)
// must be coloured (0.2, 0.7, 0.7).
TEST(HeldObjectTableTest, BoxOneColoursFollowTheCorners) {
    ASSERT_EQ(sizeof(held_object_triangles) / sizeof(held_vertex), 72u);
    for (int k = 0; k < box1_vertices; ++k) {
        const held_vertex& p = held_object_triangles[k];
        SCOPED_TRACE(k);
        ASSERT_TRUE(p.x == 0.1f || p.x == 0.2f);
        ASSERT_TRUE(p.y == 0.6f || p.y == 1.4f);
        ASSERT_TRUE(p.z == -0.1f || p.z == -0.2f);
        EXPECT_EQ(p.r, p.x == 0.1f ? 0.2f : 0.7f);
        EXPECT_EQ(p.g, p.y == 0.6f ? 0.2f : 0.7f);
        EXPECT_EQ(p.b, p.z == -0.1f ? 0.2f : 0.7f);
    }
}

// Box two has one flat colour and its own extent: y from 0 to 0.8, z from -0.3 to -0.2.
TEST(HeldObjectTableTest, BoxTwoCarriesItsOneColour) {
    EXPECT_EQ(held_box2_colour[0], 0.4f);
    EXPECT_EQ(held_box2_colour[1], 0.3f);
    EXPECT_EQ(held_box2_colour[2], 0.3f);
    EXPECT_EQ(held_box2_colour[3], 1.0f);
    for (int k = box1_vertices; k < vertex_count; ++k) {
        const held_vertex& p = held_object_triangles[k];
        SCOPED_TRACE(k);
        ASSERT_TRUE(p.x == 0.1f || p.x == 0.2f);
        ASSERT_TRUE(p.y == 0.0f || p.y == 0.8f);
        ASSERT_TRUE(p.z == -0.3f || p.z == -0.2f);
        EXPECT_EQ(p.r, held_box2_colour[0]);
        EXPECT_EQ(p.g, held_box2_colour[1]);
        EXPECT_EQ(p.b, held_box2_colour[2]);
        EXPECT_EQ(p.a, held_box2_colour[3]);
    }
}

// Every alpha is 1 except one vertex at 0.95, which must also sit at the corner (0.2, 1.4, -0.1).
TEST(HeldObjectTableTest, OnlyTheThirdVertexOfTriangle10IsTranslucent) {
    // Triangle 10 counts from 1: its third vertex is entry 29.
    constexpr int translucent = 9 * 3 + 2;
    for (int k = 0; k < vertex_count; ++k) {
        const held_vertex& p = held_object_triangles[k];
        EXPECT_EQ(p.a, k == translucent ? 0.95f : 1.0f) << k;
    }
    const held_vertex& p = held_object_triangles[translucent];
    EXPECT_EQ(p.x, 0.2f);
    EXPECT_EQ(p.y, 1.4f);
    EXPECT_EQ(p.z, -0.1f);
}

// Exactly one shared coordinate puts a triangle on a single box face; two shared coordinates would
// mean all three vertices lie on one edge.
TEST(HeldObjectTableTest, EachFaceIsTwoTrianglesSharingAnEdge) {
    for (int t = 0; t < held_triangle_count; ++t) {
        const held_vertex* v = &held_object_triangles[t * 3];
        SCOPED_TRACE(t + 1);
        // All three on one plane of the box: one coordinate is common to them.
        const bool on_x = v[0].x == v[1].x && v[1].x == v[2].x;
        const bool on_y = v[0].y == v[1].y && v[1].y == v[2].y;
        const bool on_z = v[0].z == v[1].z && v[1].z == v[2].z;
        EXPECT_EQ(on_x + on_y + on_z, 1);
        if (t % 2 == 1) {
            // B starts with A's last two corners and ends at the face's fourth.
            const held_vertex* a = v - 3;
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(v[k].x, a[k + 1].x);
                EXPECT_EQ(v[k].y, a[k + 1].y);
                EXPECT_EQ(v[k].z, a[k + 1].z);
            }
            // The shared coordinate must also equal A's, so both halves lie on the same face
            // rather than on two faces that meet at the edge.
            const bool same_plane = (on_x && v[0].x == a[0].x) || (on_y && v[0].y == a[0].y) ||
                                    (on_z && v[0].z == a[0].z);
            EXPECT_TRUE(same_plane);
        }
    }
}

}  // namespace
