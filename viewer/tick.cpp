#include "tick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "ball.h"
#include "exact_float.h"

namespace {

constexpr double ticks_per_second = 120.0;

// Gradians to radians, in double: every sin and cos of the tick takes its argument this way.
double rad(double gradians) {
    return (gradians * 6.283185307179586) / 400.0;
}

float to_float(double v) {
    return static_cast<float>(v);
}

void turn(viewer_state& s) {
    s.yaw = s.yaw - 0.25 * static_cast<double>(s.mouse_dx_accum);
    s.pitch =
        s.pitch + 0.25 * static_cast<double>(s.invert_y) * static_cast<double>(s.mouse_dy_accum);
}

// One step each, so a turn of more than a full circle in one tick comes back over several.
void limit_angles(viewer_state& s) {
    if (s.pitch > 100.0) {
        s.pitch = 100.0;
    } else if (s.pitch < -100.0) {
        s.pitch = -100.0;
    }
    if (s.yaw > 400.0) {
        s.yaw = s.yaw - 400.0;
    } else if (s.yaw < 0.0) {
        s.yaw = s.yaw + 400.0;
    }
}

// Straight up or down the default up vector is parallel to the line of sight, which
// gluLookAt cannot use, so the up vector turns horizontal: away from the facing direction
// when looking up, along it when looking down.
void choose_up(viewer_state& s) {
    const std::int32_t t = static_cast<std::int32_t>(s.pitch);
    if (std::fabs(static_cast<double>(t)) >= 99.999) {
        const double o = s.pitch > 0.0 ? 200.0 : 0.0;
        s.camera_up = {to_float(std::cos(rad(s.yaw + o))), to_float(std::sin(rad(s.yaw + o))),
                       0.0f};
    } else {
        s.camera_up = viewer_state::default_up;
    }
}

// Each key's update starts from the float coordinates that the previous key stored.
void move(viewer_state& s, double speed) {
    vec3& p = s.camera_pos;
    const double a = rad(s.yaw - 100.0);
    const double b = rad(s.pitch);
    const double c = rad(s.yaw);
    if (s.key_w_held) {
        p.x = to_float(p.x - speed * std::sin(a) * std::cos(b) / ticks_per_second);
        p.y = to_float(p.y + speed * std::cos(a) * std::cos(b) / ticks_per_second);
        p.z = to_float(p.z + speed * std::sin(b) / ticks_per_second);
    }
    if (s.key_s_held) {
        p.x = to_float(p.x + speed * std::sin(a) * std::cos(b) / ticks_per_second);
        p.y = to_float(p.y - speed * std::cos(a) * std::cos(b) / ticks_per_second);
        p.z = to_float(p.z - speed * std::sin(b) / ticks_per_second);
    }
    if (s.key_a_held) {
        p.x = to_float(p.x - speed * std::sin(c) / ticks_per_second);
        p.y = to_float(p.y + speed * std::cos(c) / ticks_per_second);
    }
    if (s.key_d_held) {
        p.x = to_float(p.x + speed * std::sin(c) / ticks_per_second);
        p.y = to_float(p.y - speed * std::cos(c) / ticks_per_second);
    }
}

void update_view_and_aim(viewer_state& s) {
    const double b = rad(s.pitch);
    const double c = rad(s.yaw);
    const double d = rad(s.yaw - 100.0);
    const double e = rad(s.yaw - 200.0);
    const double g = rad(s.pitch - 100.0);
    s.view_forward = {to_float(std::cos(c) * std::cos(b)), to_float(std::sin(c) * std::cos(b)),
                      to_float(std::sin(b))};
    // The z of aim_side is the view's z, not 0: it lifts the ball's start with the pitch.
    s.aim_forward = {to_float(-(std::cos(b) * std::sin(d))), to_float(std::cos(b) * std::cos(d)),
                     s.view_forward.z};
    s.aim_side = {to_float(-std::sin(e)), to_float(std::cos(e)), s.view_forward.z};
    s.aim_down = {to_float(-(std::sin(d) * std::cos(g))), to_float(std::cos(d) * std::cos(g)),
                  to_float(std::sin(g))};
    for (int k = 0; k < 3; ++k) {
        s.look_at_point[k] = to_float(static_cast<double>(s.camera_pos[k]) + s.view_forward[k]);
    }
}

double distance(const vec3& from, const vec3& to) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double diff = static_cast<double>(from[k]) - static_cast<double>(to[k]);
        sum += diff * diff;
    }
    return std::pow(sum, 0.5);
}

// An angle difference truncated to whole gradians. One tick's turn can be as large as the
// pointer motion allows, so it is clamped first to a range whose magnitudes are all ints;
// NaN counts as no turn.
std::int32_t whole_gradians(double difference) {
    if (std::isnan(difference)) {
        return 0;
    }
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(difference, -largest, largest));
}

// Whole gradians only: the angle differences are truncated before they are scaled, so a
// turn of less than one gradian per tick adds nothing.
void update_spread(viewer_state& s) {
    const std::int32_t i = whole_gradians(s.prev_yaw - s.yaw);
    const std::int32_t j = whole_gradians(s.prev_pitch - s.pitch);
    // Across the 0/400 seam the turn is measured the short way round.
    const double yaw_term =
        (i < -199 || i > 199) ? (400 - std::abs(i)) / 100.0 : std::abs(i) / 100.0;
    const double pitch_term = std::abs(j) / 100.0;
    const double view_term = distance(s.view_prev_forward, s.view_forward);
    const double motion_term = distance(s.camera_prev_pos, s.camera_pos);
    // The four terms are averaged over 3, not 4; r is a float before the decay.
    const float r = to_float((yaw_term + pitch_term + view_term + motion_term) / 3.0 +
                             static_cast<double>(s.crosshair_spread));
    s.crosshair_spread = to_float(0.9 * static_cast<double>(r));
}

}  // namespace

float movement_speed(const viewer_state& s) {
    const int held = int{s.key_w_held} + int{s.key_s_held} + int{s.key_a_held} + int{s.key_d_held};
    // An even count is either a diagonal (one key of each pair) or a cancelled pair, so the
    // step is shortened by 1/sqrt(2); with nothing moving the factor does no harm.
    const double q = held % 2 == 0 ? 1.0 : 0.0;
    float speed =
        to_float((1.0 - 0.2928932188134524 * q) * static_cast<double>(viewer_state::walk_speed));
    if (s.key_alt_held) {
        speed = to_float(static_cast<double>(speed) * 6.25);
    }
    if (s.key_lctrl_held) {
        speed = to_float(static_cast<double>(speed) * 0.064);
    }
    if (s.slow_mode != 0) {
        speed = to_float(static_cast<double>(speed) * 0.004096);
    }
    return speed;
}

void run_tick(viewer_state& s) {
    // Without a press the count stops at its largest value rather than wrap round to a
    // launch nobody asked for; the sway's time wraps after some 207 days, by definition.
    if (s.ticks_since_click < std::numeric_limits<std::int32_t>::max()) {
        s.ticks_since_click += 1;
    }
    s.tick_count = s.tick_count < std::numeric_limits<std::int32_t>::max()
                       ? s.tick_count + 1
                       : std::numeric_limits<std::int32_t>::min();

    if (s.menu_open == 0) {
        turn(s);
        limit_angles(s);
        choose_up(s);
        move(s, static_cast<double>(movement_speed(s)));
    }

    // The launch reads the aim frame and camera_prev_pos of the previous tick, so it must
    // come before they are recomputed and copied below.
    if (s.ticks_since_click == launch_tick) {
        launch_ball(s);
    }
    ball_flight_step(s);

    update_view_and_aim(s);
    update_spread(s);

    s.view_prev_forward = s.view_forward;
    s.camera_prev_pos = s.camera_pos;
    s.prev_yaw = s.yaw;
    s.prev_pitch = s.pitch;

    // Motion gathered while the menu was open is dropped, not saved for later.
    s.redraw = true;
    s.mouse_dx_accum = 0.0f;
    s.mouse_dy_accum = 0.0f;
}
