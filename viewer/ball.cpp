#include "ball.h"

#include <cmath>

#include "exact_float.h"

namespace {

float to_float(double v) {
    return static_cast<float>(v);
}

// 9.8 / 12000: world units per tick, gained every tick.
constexpr double gravity_per_tick = 0.0008166666666666667;

}  // namespace

void launch_ball(viewer_state& s) {
    for (int k = 0; k < 3; ++k) {
        // 1.4 ahead, 0.1 to the right and 0.1 down the screen from the eye.
        s.ball_pos[k] = to_float(static_cast<double>(s.camera_pos[k]) + 1.4 * s.aim_forward[k] +
                                 0.1 * s.aim_side[k] + 0.1 * s.aim_down[k]);
        // 0.8 units per tick along the line of sight plus the camera's own motion this tick.
        s.ball_vel[k] = to_float(static_cast<double>(s.camera_pos[k]) + 0.8 * s.aim_forward[k] -
                                 static_cast<double>(s.camera_prev_pos[k]));
    }
}

void ball_flight_step(viewer_state& s) {
    double speed_squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        speed_squared += static_cast<double>(s.ball_vel[k]) * static_cast<double>(s.ball_vel[k]);
    }
    // Quadratic drag; the first constant is one double below 64.65 and the last is 1/120.
    s.ball_drag =
        to_float(64.64999999999999 * speed_squared * 0.47 * 0.0314 * 0.008333333333333333);
    const float speed = to_float(std::pow(speed_squared, 0.5));
    // A ball at rest has nothing to shorten; forming the factor would divide 0 by 0 and
    // leave the velocity NaN for good.
    if (speed != 0.0f) {
        const double factor = (static_cast<double>(speed) - static_cast<double>(s.ball_drag)) /
                              static_cast<double>(speed);
        for (int k = 0; k < 3; ++k) {
            s.ball_vel[k] = to_float(static_cast<double>(s.ball_vel[k]) * factor);
            s.ball_pos[k] =
                to_float(static_cast<double>(s.ball_pos[k]) + static_cast<double>(s.ball_vel[k]));
        }
    }
    // After the move, so gravity first shows in the position at the next tick.
    s.ball_vel.z = to_float(static_cast<double>(s.ball_vel.z) - gravity_per_tick);
}
