/*
 * Unit tests that drive run_tick on a viewer_state one tick at a time and check the fields it
 * leaves behind: tick counters, yaw and pitch in gradians, the up vector, camera motion from held
 * keys, the crosshair spread and the aim frame. Two builders prepare states: playing gives an
 * open-menu-free viewer with matching previous angles, and settled runs one paused tick and then
 * zeroes the spread, so a test can change a field and see only that change. movement_speed and
 * sway_weight are also called directly. Expected floats are built in double and rounded once, so
 * most checks are exact.
 */
#include "tick.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "held_object.h"

namespace {

// Converts gradians to radians with 400 gradians to a full turn, so rad(100) is pi/2 and rad(50)
// is pi/4.
double rad(double gradians) {
    return (gradians * 6.283185307179586) / 400.0;
}

// Rounds once from double to float, the way the expectations below turn double formulas into the
// float fields they are compared with.
float to_float(double v) {
    return static_cast<float>(v);
}

// A tolerance of 0 makes this an exact comparison of each component.
void expect_vec_near(const vec3& got, const vec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// A viewer with the menu closed and no keys or motion, at the given angles.
viewer_state playing(double yaw, double pitch) {
    viewer_state s;
    // Setting menu_open to 0 is what lets the tick apply keys and pointer motion; settled leaves
    // it at its default and is the paused case.
    s.menu_open = 0;
    s.yaw = s.prev_yaw = yaw;
    s.pitch = s.prev_pitch = pitch;
    return s;
}

// A paused viewer whose previous-tick values all equal the current ones, with no spread,
// so that the next tick measures only what a test changes in between.
viewer_state settled(double yaw, double pitch, vec3 camera = {0.0f, 0.0f, 9.0f}) {
    viewer_state s;
    s.yaw = s.prev_yaw = yaw;
    s.pitch = s.prev_pitch = pitch;
    s.camera_pos = s.camera_prev_pos = camera;
    // One tick makes the derived vectors and their previous copies agree with the angles, so a
    // later tick sees no view change.
    run_tick(s);
    s.crosshair_spread = 0.0f;
    return s;
}

// A default state after one tick: the camera is at (0, 0, 9) looking along +y, because yaw 100 is
// a quarter turn from +x.
TEST(FirstTick, LooksAlongYWithOnlyARoundingOfSpread) {
    viewer_state s;
    run_tick(s);

    EXPECT_EQ(s.tick_count, 1);
    EXPECT_EQ(s.ticks_since_click, 4);
    // cos(pi/2) in double is about 6.1e-17, not 0, so the look-at x is that tiny value rounded to
    // float.
    EXPECT_EQ(s.look_at_point.x, to_float(std::cos(rad(100.0))));
    EXPECT_EQ(s.look_at_point.y, 1.0f);
    EXPECT_EQ(s.look_at_point.z, 9.0f);
    // Only the x of the computed view differs from the start value, by float(cos(pi/2)):
    // 0.9 * (6.1e-17 / 3).
    EXPECT_GT(s.crosshair_spread, 1.8369e-17f);
    EXPECT_LT(s.crosshair_spread, 1.8370e-17f);
}

TEST(MenuOpenTick, KeepsAnglesPositionAndUpButRunsEverythingElse) {
    // settled keeps the menu open, so the held keys and motion set below must not move or turn the
    // camera.
    viewer_state s = settled(37.0, 20.0, {1.0f, 2.0f, 3.0f});
    s.camera_up = {0.5f, 0.5f, 0.5f};
    s.key_w_held = s.key_d_held = s.key_alt_held = true;
    s.mouse_dx_accum = 50.0f;
    s.mouse_dy_accum = -30.0f;
    s.crosshair_spread = 0.5f;
    s.redraw = false;
    const vec3 ball_vel = s.ball_vel;
    const std::int32_t ticks = s.tick_count;
    const std::int32_t since_click = s.ticks_since_click;

    run_tick(s);

    EXPECT_EQ(s.tick_count, ticks + 1);
    EXPECT_EQ(s.ticks_since_click, since_click + 1);
    EXPECT_EQ(s.yaw, 37.0);
    EXPECT_EQ(s.pitch, 20.0);
    expect_vec_near(s.camera_pos, {1.0f, 2.0f, 3.0f}, 0.0f);
    expect_vec_near(s.camera_up, {0.5f, 0.5f, 0.5f}, 0.0f);
    // Gravity still acts on the ball behind the menu.
    EXPECT_LT(s.ball_vel.z, ball_vel.z);
    const vec3 forward{to_float(std::cos(rad(37.0)) * std::cos(rad(20.0))),
                       to_float(std::sin(rad(37.0)) * std::cos(rad(20.0))),
                       to_float(std::sin(rad(20.0)))};
    expect_vec_near(s.view_forward, forward, 0.0f);
    expect_vec_near(s.look_at_point, {1.0f + forward.x, 2.0f + forward.y, 3.0f + forward.z}, 1e-6f);
    // With nothing moving, the spread only decays by the factor 0.9.
    EXPECT_EQ(s.crosshair_spread, to_float(0.9 * 0.5));
    EXPECT_TRUE(s.redraw);
    EXPECT_EQ(s.mouse_dx_accum, 0.0f);
    EXPECT_EQ(s.mouse_dy_accum, 0.0f);
    expect_vec_near(s.camera_prev_pos, s.camera_pos, 0.0f);
    expect_vec_near(s.view_prev_forward, s.view_forward, 0.0f);

    // The dropped motion does not come back once the menu closes.
    s.menu_open = 0;
    s.key_w_held = s.key_d_held = false;
    run_tick(s);
    EXPECT_EQ(s.yaw, 37.0);
    EXPECT_EQ(s.pitch, 20.0);
}

// Some 207 days of ticks without a press.
TEST(Counters, ThrowCountStopsAndTickCountWrapsAtTheirLargestValues) {
    // ticks_since_click saturates while tick_count wraps; starting both at INT32_MAX - 1, three
    // ticks give INT32_MAX and then INT32_MIN + 1. At 120 ticks per second, 2^31 ticks is about
    // 207 days.
    viewer_state s = playing(100.0, 0.0);
    s.ticks_since_click = INT32_MAX - 1;
    s.tick_count = INT32_MAX - 1;
    const vec3 ball = s.ball_pos;
    for (int i = 0; i < 3; ++i) {
        run_tick(s);
    }
    EXPECT_EQ(s.ticks_since_click, INT32_MAX);
    EXPECT_EQ(s.tick_count, INT32_MIN + 1);
    // No launch, which would put the ball 1.4 ahead of the eye: it only falls where it was.
    EXPECT_EQ(s.ball_pos.x, ball.x);
    EXPECT_EQ(s.ball_pos.y, ball.y);
    EXPECT_LE(s.ball_pos.z, ball.z);
    EXPECT_EQ(sway_weight(s.ticks_since_click), 1.0f);
}

struct turn_case {
    double yaw, pitch;
    float dx, dy;
    std::int32_t invert_y;
    double want_yaw, want_pitch;
};

// Yaw falls by a quarter of dx and pitch rises by a quarter of dy times invert_y; yaw outside 0 to
// 400 has 400 added or subtracted once, and pitch is clamped to -100 to 100. Example: 399 with dx
// -8 gives 401, then 1; pitch 99 with dy 20 gives 104, clamped to 100.
TEST(Turning, AnglesMoveByAQuarterPixelAndWrapOneTurnPerTick) {
    // Yaw 400 and yaw 0 both stay put, so the wrap applies only outside the closed range; 10 with
    // dx -4000 gives 1010, and one subtraction leaves 610.
    const turn_case cases[] = {
        {399.0, 0.0, -8.0f, 0.0f, 1, 1.0, 0.0},         {1.0, 0.0, 8.0f, 0.0f, 1, 399.0, 0.0},
        {400.0, 0.0, 0.0f, 0.0f, 1, 400.0, 0.0},        {0.0, 0.0, 0.0f, 0.0f, 1, 0.0, 0.0},
        {398.0, 0.0, -8.0f, 0.0f, 1, 400.0, 0.0},       {10.0, 0.0, -4000.0f, 0.0f, 1, 610.0, 0.0},
        {100.0, 0.0, 0.0f, 20.0f, 1, 100.0, 5.0},       {100.0, 0.0, 0.0f, 20.0f, -1, 100.0, -5.0},
        {100.0, 99.0, 0.0f, 20.0f, 1, 100.0, 100.0},    {100.0, 99.0, 0.0f, 20.0f, -1, 100.0, 94.0},
        {100.0, -99.0, 0.0f, -20.0f, 1, 100.0, -100.0}, {100.0, 95.0, 0.0f, 20.0f, 1, 100.0, 100.0},
    };
    for (const turn_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " dx " << c.dx
                                        << " dy " << c.dy << " invert " << c.invert_y);
        viewer_state s = playing(c.yaw, c.pitch);
        s.mouse_dx_accum = c.dx;
        s.mouse_dy_accum = c.dy;
        s.invert_y = c.invert_y;
        run_tick(s);
        EXPECT_DOUBLE_EQ(s.yaw, c.want_yaw);
        EXPECT_DOUBLE_EQ(s.pitch, c.want_pitch);
    }
}

// A yaw left at 610 is brought back by one more turn on the next tick, then stays at 210 with no
// motion.
TEST(Turning, YawBeyondAFullTurnComesBackAtTheNextTick) {
    viewer_state s = playing(10.0, 0.0);
    s.mouse_dx_accum = -4000.0f;
    run_tick(s);
    ASSERT_DOUBLE_EQ(s.yaw, 610.0);
    run_tick(s);
    EXPECT_DOUBLE_EQ(s.yaw, 210.0);
    run_tick(s);
    EXPECT_DOUBLE_EQ(s.yaw, 210.0);
}

struct up_case {
    double yaw, pitch;
    float dy;
    vec3 want_up;
};

// Up stays (0, 0, 1) unless pitch is exactly 100 or -100, then it lies level: at +100 it points
// along yaw + 200, at -100 along the yaw itself.
TEST(UpVector, TurnsHorizontalOnlyAtExactlyStraightUpOrDown) {
    const vec3 up{0.0f, 0.0f, 1.0f};
    const up_case cases[] = {
        {100.0, 99.5, 0.0f, up},
        {100.0, 99.999, 0.0f, up},
        {100.0, -99.999, 0.0f, up},
        {37.0, 99.0, 20.0f, {to_float(std::cos(rad(237.0))), to_float(std::sin(rad(237.0))), 0}},
        {250.0, -100.0, 0.0f, {to_float(std::cos(rad(250.0))), to_float(std::sin(rad(250.0))), 0}},
        {0.0, 100.0, 0.0f, {-1.0f, to_float(std::sin(rad(200.0))), 0.0f}},
    };
    for (const up_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        viewer_state s = playing(c.yaw, c.pitch);
        // Filling camera_up with 9s shows that the tick rewrites it in every case.
        s.camera_up = {9.0f, 9.0f, 9.0f};
        s.mouse_dy_accum = c.dy;
        run_tick(s);
        expect_vec_near(s.camera_up, c.want_up, 0.0f);
    }
}

struct speed_case {
    bool w, s, a, d, alt, lctrl;
    std::int32_t slow;
    float want;
};

// W alone gives 12 and a diagonal divides by the square root of 2, giving 8.485281; opposite keys
// cancel, and no net direction gets the diagonal value too. Alt multiplies by 6.25, left Ctrl by
// 0.064 and slow mode by 0.064 squared, so Ctrl with slow gives 12 * 0.064^3 = 0.003145728.
TEST(Speed, FactorsMultiplyInOrderRoundedToFloat) {
    const speed_case cases[] = {
        {true, false, false, false, false, false, 0, 12.0f},
        {true, false, true, false, false, false, 0, 8.485281f},
        {false, false, false, false, false, false, 0, 8.485281f},
        {true, true, true, false, false, false, 0, 12.0f},
        {true, true, true, true, false, false, 0, 8.485281f},
        {true, false, false, false, true, false, 0, 75.0f},
        {true, false, false, false, true, true, 0, 4.8f},
        {true, false, false, false, false, true, 0, 0.768f},
        {true, false, false, false, false, false, 1, 0.049152f},
        {true, false, false, false, false, true, 1, 0.003145728f},
        {true, false, true, false, true, false, 0, 53.033008f},
    };
    for (const speed_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wsad " << c.w << c.s << c.a << c.d << " alt " << c.alt
                                        << " lctrl " << c.lctrl << " slow " << c.slow);
        viewer_state s;
        s.key_w_held = c.w;
        s.key_s_held = c.s;
        s.key_a_held = c.a;
        s.key_d_held = c.d;
        s.key_alt_held = c.alt;
        s.key_lctrl_held = c.lctrl;
        s.slow_mode = c.slow;
        EXPECT_FLOAT_EQ(movement_speed(s), c.want);
    }
}

struct move_case {
    double yaw, pitch;
    bool w, s, a, d;
    vec3 want_step;
};

// Each tick steps speed / 120, so W at speed 12 moves 0.1. At yaw 100, forward is +y and D is +x.
// With pitch, W follows the line of sight, while A and D stay level.
TEST(Movement, KeysStepAlongTheLineOfSightOrLevelSideways) {
    const float diagonal = 8.485281f / 120.0f;
    // At pitch 50, that is pi/4, the forward step of 0.1 splits into x and z of 0.1 * cos(pi/4)
    // each.
    const float tilted = 0.1f * to_float(std::cos(rad(50.0)));
    const move_case cases[] = {
        {100.0, 0.0, true, false, false, false, {0.0f, 0.1f, 0.0f}},
        {100.0, 0.0, false, true, false, false, {0.0f, -0.1f, 0.0f}},
        {100.0, 0.0, false, false, true, false, {-0.1f, 0.0f, 0.0f}},
        {100.0, 0.0, false, false, false, true, {0.1f, 0.0f, 0.0f}},
        {100.0, 0.0, true, false, true, false, {-diagonal, diagonal, 0.0f}},
        {100.0, 0.0, true, true, false, false, {0.0f, 0.0f, 0.0f}},
        {100.0, 0.0, false, false, true, true, {0.0f, 0.0f, 0.0f}},
        {100.0, 0.0, true, true, true, false, {-0.1f, 0.0f, 0.0f}},
        {100.0, 0.0, true, true, true, true, {0.0f, 0.0f, 0.0f}},
        {0.0, 50.0, true, false, false, false, {tilted, 0.0f, tilted}},
        {0.0, 50.0, false, false, true, false, {0.0f, 0.1f, 0.0f}},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " wsad "
                                        << c.w << c.s << c.a << c.d);
        viewer_state s = playing(c.yaw, c.pitch);
        s.key_w_held = c.w;
        s.key_s_held = c.s;
        s.key_a_held = c.a;
        s.key_d_held = c.d;
        run_tick(s);
        expect_vec_near(s.camera_pos, {c.want_step.x, c.want_step.y, 9.0f + c.want_step.z}, 2e-6f);
    }
}

TEST(Movement, WalkingForwardAddsATenthPerTick) {
    viewer_state s = playing(100.0, 0.0);
    s.key_w_held = true;
    std::vector<float> ys;
    for (int tick = 0; tick < 5; ++tick) {
        run_tick(s);
        ys.push_back(s.camera_pos.y);
    }
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_NEAR(ys[static_cast<std::size_t>(tick)], 0.1f * static_cast<float>(tick + 1), 1e-6f);
    }
    // The look-at point is the camera position plus the unit view vector, here one unit further
    // along +y.
    EXPECT_NEAR(s.look_at_point.y, s.camera_pos.y + 1.0f, 1e-6f);
}

struct angle_term_case {
    double prev_yaw, yaw, prev_pitch, pitch;
    double term;  // yaw term plus pitch term
};

TEST(CrosshairSpread, AngleTermsCountWholeGradiansTheShortWayRound) {
    const angle_term_case cases[] = {
        {399.5, 0.5, 0.0, 0.0, 0.01},
        {0.5, 399.5, 0.0, 0.0, 0.01},
        {300.0, 100.0, 0.0, 0.0, 2.0},
        {100.0, 300.0, 0.0, 0.0, 2.0},
        {1.0, 200.0, 0.0, 0.0, 1.99},
        {200.0, 0.5, 0.0, 0.0, 1.99},
        {150.0, 100.0, 0.0, 0.0, 0.5},
        {101.0, 100.0, 0.0, 0.0, 0.01},
        {100.9, 100.0, 0.0, 0.0, 0.0},
        {100.0, 100.0, 10.5, 0.0, 0.1},
        {100.0, 100.0, -0.9, 0.0, 0.0},
        {100.0, 100.0, -100.0, 100.0, 2.0},
        {102.0, 100.0, 3.0, 0.0, 0.05},
        // A turn beyond the int range counts as the largest int either way; NaN as none.
        {100.0 + 1e10, 100.0, 0.0, 0.0, (400.0 - INT_MAX) / 100.0},
        {100.0 - 1e10, 100.0, 0.0, 0.0, (400.0 - INT_MAX) / 100.0},
        {100.0, 100.0, 1e10, 0.0, INT_MAX / 100.0},
        {100.0, 100.0, -2147483648.5, 0.0, INT_MAX / 100.0},
        {std::nan(""), 100.0, std::nan(""), 0.0, 0.0},
    };
    for (const angle_term_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.prev_yaw << " -> " << c.yaw << " pitch "
                                        << c.prev_pitch << " -> " << c.pitch);
        // The view vector already matches the angles, so only the angle terms count.
        viewer_state s = settled(c.yaw, c.pitch);
        s.prev_yaw = c.prev_yaw;
        s.prev_pitch = c.prev_pitch;
        run_tick(s);
        // The spread is the sum of terms divided by 3 and rounded to float, then multiplied by 0.9
        // and rounded again.
        EXPECT_EQ(s.crosshair_spread, to_float(0.9 * static_cast<double>(to_float(c.term / 3.0))));
    }
}

// Five pointer events of the largest motion in one tick: a turn of billions of gradians.
TEST(CrosshairSpread, StaysFiniteAfterTheLargestPointerMotion) {
    viewer_state s = playing(100.0, 0.0);
    // 5 * INT_MAX pixels is a quarter of about 1.07e10, so the yaw jumps by roughly 2.7e9 gradians
    // in one tick.
    s.mouse_dx_accum = 5.0f * static_cast<float>(INT_MAX);
    s.mouse_dy_accum = 5.0f * static_cast<float>(INT_MAX);
    run_tick(s);
    EXPECT_TRUE(std::isfinite(s.crosshair_spread));
}

TEST(CrosshairSpread, ACameraJumpBetweenTicksCountsAsMotionThenDecays) {
    viewer_state s = settled(100.0, 0.0, {3.0f, 4.0f, 9.0f});
    // A move from (3, 4) to (0, 0) is 5 units, so the spread becomes 0.9 * (5 / 3); the next tick
    // only decays it.
    s.camera_pos = {0.0f, 0.0f, 9.0f};  // the reset key puts the camera back between ticks
    run_tick(s);
    const float after_jump = to_float(0.9 * static_cast<double>(to_float(5.0 / 3.0)));
    EXPECT_EQ(s.crosshair_spread, after_jump);
    run_tick(s);
    EXPECT_EQ(s.crosshair_spread, to_float(0.9 * static_cast<double>(after_jump)));
}

TEST(CrosshairSpread, ViewTermIsTheDistanceBetweenSuccessiveViewVectors) {
    viewer_state s = settled(100.0, 0.0);
    // From yaw 100 to 300 the view vector goes from (0, 1, 0) to (0, -1, 0). Both that distance
    // and the 200-gradian yaw term are 2, giving 0.9 * 4 / 3.
    s.yaw = 300.0;  // a half turn: the view vector flips, 2 units apart, as does the yaw term
    run_tick(s);
    EXPECT_NEAR(s.crosshair_spread, 0.9f * (2.0f + 2.0f) / 3.0f, 1e-6f);
}

TEST(AimFrame, SideSharesTheViewsZAndDownIsPerpendicular) {
    // At yaw 30 the side vector points at yaw -70, a quarter turn clockwise; its z is copied from
    // the view, not zeroed. aim_down is checked only for being perpendicular, of unit length and
    // below level.
    viewer_state s = settled(30.0, 40.0);
    const double b = rad(40.0);
    EXPECT_EQ(s.aim_forward.z, s.view_forward.z);
    EXPECT_EQ(s.aim_side.z, s.view_forward.z);
    EXPECT_NEAR(s.aim_side.z, std::sin(b), 1e-7);
    expect_vec_near(s.aim_forward, s.view_forward, 1e-6f);
    // Level and to the right of the line of sight.
    expect_vec_near(s.aim_side,
                    {to_float(std::cos(rad(-70.0))), to_float(std::sin(rad(-70.0))), s.aim_side.z},
                    1e-6f);
    const double dot = double{s.aim_forward.x} * s.aim_down.x +
                       double{s.aim_forward.y} * s.aim_down.y +
                       double{s.aim_forward.z} * s.aim_down.z;
    EXPECT_NEAR(dot, 0.0, 1e-6);
    EXPECT_LT(s.aim_down.z, 0.0f);
    EXPECT_NEAR(std::hypot(s.aim_down.x, s.aim_down.y, s.aim_down.z), 1.0, 1e-6);
}

}  // namespace
