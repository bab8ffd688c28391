/*
 * Tests the ball's motion in the viewer's tick. run_tick drives whole ticks from a viewer_state,
 * while launch_ball and ball_flight_step are also called alone. A launch happens in the tick where
 * ticks_since_click reaches launch_tick. Each flight step takes drag off the velocity, moves the
 * ball, then adds gravity, in that order. ball_drag keeps the last drag, which the cases fit as
 * about 0.00795 times the speed squared.
 */
#include "ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tick.h"

namespace {

void expect_vec_near(const vec3& got, const vec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

constexpr float gravity = 0.00081666667f;

TEST(BallAtRest, GravityAloneActsAndNothingBecomesNaN) {
    viewer_state s;
    run_tick(s);
    // From rest the speed is zero, so there is no drag and no movement before gravity acts.
    EXPECT_EQ(s.ball_drag, 0.0f);
    expect_vec_near(s.ball_pos, {0.0f, 0.0f, 0.0f}, 0.0f);
    expect_vec_near(s.ball_vel, {0.0f, 0.0f, -gravity}, 1e-10f);

    run_tick(s);
    EXPECT_TRUE(std::isfinite(s.ball_pos.z));
    EXPECT_TRUE(std::isfinite(s.ball_vel.z));
    // Last tick's gravity gives a drag of about 0.00795 × 0.00082², about 5e-9, which is too small
    // to show in the tolerances below.
    EXPECT_GT(s.ball_drag, 0.0f);
    EXPECT_NEAR(s.ball_pos.z, -gravity, 1e-8f);
    EXPECT_NEAR(s.ball_vel.z, -2.0f * gravity, 1e-8f);
}

TEST(FirstThrow, LeavesOnTheSixthTickWithoutAnyPress) {
    viewer_state s;
    for (int tick = 0; tick < 5; ++tick) {
        run_tick(s);
    }
    // Still sinking from the origin.
    EXPECT_NEAR(s.ball_pos.x, 0.0f, 1e-12f);
    EXPECT_LT(s.ball_pos.z, 0.0f);
    EXPECT_GT(s.ball_pos.z, -0.02f);

    run_tick(s);
    // A fresh state launches in its sixth tick even though no press has happened.
    EXPECT_EQ(s.ticks_since_click, launch_tick);
    // Launched from (0.1, 1.4, 8.9) at (0, 0.8, 0), then one flight step.
    expect_vec_near(s.ball_pos, {0.1f, 2.194911f, 8.9f}, 1e-6f);
    expect_vec_near(s.ball_vel, {0.0f, 0.7949114f, -gravity}, 1e-7f);
    // 0.8² × 0.00795 gives this drag, and 0.8 minus it gives the y speed above.
    EXPECT_NEAR(s.ball_drag, 0.005088558f, 1e-9f);
}

TEST(FirstThrow, WalkingForwardAddsTheCamerasStepToTheLaunchSpeed) {
    viewer_state s;
    s.menu_open = 0;
    s.key_w_held = true;
    s.ticks_since_click = 0;
    for (int tick = 0; tick < launch_tick; ++tick) {
        run_tick(s);
    }
    // 0.8 + 0.1 units per tick along +y, less this tick's drag at that speed.
    EXPECT_NEAR(s.ball_vel.y, 0.8935598f, 1e-6f);
    // The ball starts 1.4 ahead of the camera and then moves by its post-drag velocity in the same
    // tick.
    EXPECT_NEAR(s.ball_pos.y, s.camera_pos.y + 1.4f + s.ball_vel.y, 2e-6f);
    EXPECT_NEAR(s.ball_drag, 0.006440206f, 1e-8f);
}

TEST(FirstThrow, AimsWithThePreviousTicksAnglesWhileTurning) {
    viewer_state s;
    s.ticks_since_click = launch_tick - 2;
    run_tick(s);  // leaves the aim frame for yaw 100
    s.menu_open = 0;
    s.mouse_dx_accum = -400.0f;  // a quarter turn to the left, from +y to -x, in the launch tick
    run_tick(s);
    // The yaw has turned, yet the ball flies along +y from x = 0.1, so the launch used the aim
    // vectors from the previous tick.
    ASSERT_DOUBLE_EQ(s.yaw, 200.0);
    EXPECT_NEAR(s.ball_vel.x, 0.0f, 1e-6f);
    EXPECT_NEAR(s.ball_vel.y, 0.7949114f, 1e-6f);
    EXPECT_NEAR(s.ball_pos.x, 0.1f, 1e-6f);
}

struct timing_case {
    const char* name;
    std::vector<int> presses;  // ticks before which ticks_since_click is set to 0
    bool menu_open;
    std::vector<int> want_launches;
};

// Marks the ball with an unreachable resting position before each tick, so a tick that
// moves it must have launched it.
std::vector<int> launch_ticks(const timing_case& c, int ticks) {
    viewer_state s;
    s.menu_open = c.menu_open ? 1 : 0;
    std::vector<int> launches;
    for (int tick = 1; tick <= ticks; ++tick) {
        for (int press : c.presses) {
            if (press == tick) {
                s.ticks_since_click = 0;
            }
        }
        // No launch here puts the ball at x = -1000. With zero velocity, a step that does not
        // launch leaves x exactly unchanged, so checking x alone is enough.
        s.ball_pos = {-1000.0f, -1000.0f, -1000.0f};
        s.ball_vel = {0.0f, 0.0f, 0.0f};
        run_tick(s);
        if (s.ball_pos.x != -1000.0f) {
            launches.push_back(tick);
        }
    }
    return launches;
}

TEST(ThrowCount, OnlyTheLatestPressLaunchesNineTicksLater) {
    // A press resets the count, so a press within eight ticks of an earlier one cancels that
    // launch. Presses at 1, 9, 17 and 25 launch only at 33. A press at 4 cancels the start-up
    // launch at 6. Presses nine ticks apart each launch.
    const timing_case cases[] = {
        {"start, menu open", {}, true, {6}},
        {"start, menu closed", {}, false, {6}},
        {"press on tick 10", {10}, false, {6, 18}},
        {"press before the first launch", {4}, true, {12}},
        {"two quick presses", {3, 7}, false, {15}},
        {"press every eight ticks", {1, 9, 17, 25}, false, {33}},
        {"press every nine ticks", {1, 10, 19}, false, {9, 18, 27}},
    };
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launch_ticks(c, 80), c.want_launches);
    }
}

struct launch_case {
    const char* name;
    vec3 camera_pos, camera_prev_pos, aim_forward, aim_side, aim_down;
    vec3 want_pos, want_vel;
};

TEST(Launch, StartsAheadRightAndBelowWithTheCamerasMotion) {
    // Start is camera + 1.4 forward + 0.1 side + 0.1 down, and velocity is 0.8 forward + (camera -
    // previous camera). For example, (0,0,9) + (0,1.12,0.84) + (0.1,0,0.06) + (0,-0.06,0.08) =
    // (0.1,1.06,9.98).
    const launch_case cases[] = {
        {"still camera",
         {0.0f, 0.0f, 9.0f},
         {0.0f, 0.0f, 9.0f},
         {0.0f, 1.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -1.0f},
         {0.1f, 1.4f, 8.9f},
         {0.0f, 0.8f, 0.0f}},
        {"walking forward",
         {0.0f, 1.0f, 9.0f},
         {0.0f, 0.9f, 9.0f},
         {0.0f, 1.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -1.0f},
         {0.1f, 2.4f, 8.9f},
         {0.0f, 0.9f, 0.0f}},
        // The side axis carries the view's z, which lifts the start when looking up.
        {"looking up, jumped back",
         {0.0f, 0.0f, 9.0f},
         {3.0f, 4.0f, 9.0f},
         {0.0f, 0.8f, 0.6f},
         {1.0f, 0.0f, 0.6f},
         {0.0f, -0.6f, 0.8f},
         {0.1f, 1.06f, 9.98f},
         {-3.0f, -3.36f, 0.48f}},
    };
    for (const launch_case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_state s;
        s.camera_pos = c.camera_pos;
        s.camera_prev_pos = c.camera_prev_pos;
        s.aim_forward = c.aim_forward;
        s.aim_side = c.aim_side;
        s.aim_down = c.aim_down;
        s.ball_drag = 0.25f;
        launch_ball(s);
        expect_vec_near(s.ball_pos, c.want_pos, 1e-6f);
        expect_vec_near(s.ball_vel, c.want_vel, 1e-6f);
        EXPECT_EQ(s.ball_drag, 0.25f);
    }
}

struct flight_case {
    const char* name;
    vec3 vel, pos;
    vec3 want_vel, want_pos;
    float want_drag;
};

TEST(Flight, DragShortensTheVelocityThenItMovesThenGravityActs) {
    // Drag is taken off along the velocity. For (3,4), the speed is 5 and the drag is 0.19877, so
    // the velocity scales by 0.96025. At 200 the drag of 318.03 exceeds the speed and flips it to
    // -118.03.
    const flight_case cases[] = {
        {"at rest", {0, 0, 0}, {1, 2, 3}, {0, 0, -gravity}, {1, 2, 3}, 0.0f},
        {"launch speed",
         {0, 0.8f, 0},
         {0.1f, 1.4f, 8.9f},
         {0, 0.7949114f, -gravity},
         {0.1f, 2.194911f, 8.9f},
         0.005088558f},
        {"direction kept",
         {3, 4, 0},
         {0, 0, 0},
         {2.880737f, 3.840982f, -gravity},
         {2.880737f, 3.840982f, 0},
         0.1987718f},
        // Above about 125.8 units per tick drag exceeds the speed and reverses the ball.
        {"reversed",
         {200, 0, 0},
         {0, 0, 0},
         {-118.0349f, 0, -gravity},
         {-118.0349f, 0, 0},
         318.0349f},
    };
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_state s;
        s.ball_vel = c.vel;
        s.ball_pos = c.pos;
        ball_flight_step(s);
        // The tolerance grows with the expected size, so the reversed case near 118 is held to
        // float precision rather than to an absolute 2e-6.
        const float tolerance = 2e-6f * std::fmax(1.0f, std::fabs(c.want_vel.x));
        expect_vec_near(s.ball_vel, c.want_vel, tolerance);
        expect_vec_near(s.ball_pos, c.want_pos, tolerance);
        EXPECT_NEAR(s.ball_drag, c.want_drag, 1e-6f * std::fmax(1.0f, c.want_drag));
    }
}

TEST(Flight, AFallSettlesWhereDragEqualsGravity) {
    viewer_state s;
    for (int tick = 0; tick < 3000; ++tick) {
        ball_flight_step(s);
    }
    // The fall settles where 0.00795 v² equals gravity: v² ≈ 0.00081667 / 0.00795 ≈ 0.1027, so v ≈
    // 0.3205.
    EXPECT_NEAR(s.ball_vel.z, -0.3205f, 1e-4f);
    EXPECT_NEAR(s.ball_drag, gravity, 1e-7f);
    EXPECT_EQ(s.ball_vel.x, 0.0f);
    EXPECT_TRUE(std::isfinite(s.ball_pos.z));
}

}  // namespace
