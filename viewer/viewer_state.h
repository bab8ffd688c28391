// Everything the viewer remembers from one event to the next.
//
// Units: positions in world units (x, y horizontal, z up); angles in gradians
// (400 to a turn) held as double; velocities in world units per tick (1/120 s).
// Every single-precision member is a float on purpose: the tick rounds its double
// arithmetic to these types, and the results depend on where that happens.
#pragma once

#include <cstdint>

struct vec3 {
    float x, y, z;

    float& operator[](int k) { return k == 0 ? x : (k == 1 ? y : z); }
    float operator[](int k) const { return k == 0 ? x : (k == 1 ? y : z); }
};

struct viewer_state {
    // Camera and angles.
    static constexpr float walk_speed = 12.0f;  // world units per second
    static constexpr vec3 default_up{0.0f, 0.0f, 1.0f};
    vec3 camera_pos{0.0f, 0.0f, 9.0f};
    vec3 camera_prev_pos{0.0f, 0.0f, 9.0f};
    vec3 camera_up{0.0f, 0.0f, 1.0f};
    double yaw = 100.0;  // 0 looks along +x, 100 along +y
    double prev_yaw = 100.0;
    double pitch = 0.0;  // positive looks up, 100 straight up
    double prev_pitch = 0.0;

    // View and aim vectors, recomputed by every tick.
    vec3 view_forward{0.0f, 1.0f, 0.0f};
    vec3 view_prev_forward{0.0f, 1.0f, 0.0f};
    vec3 look_at_point{0.0f, 1.0f, 9.0f};
    vec3 aim_forward{0.0f, 1.0f, 0.0f};
    vec3 aim_side{0.0f, 1.0f, 0.0f};
    vec3 aim_down{0.0f, 1.0f, 0.0f};

    // Ball.
    vec3 ball_pos{0.0f, 0.0f, 0.0f};
    vec3 ball_vel{0.0f, 0.0f, 0.0f};
    float ball_drag = 0.0f;  // speed that drag took in the latest tick, units per tick
    // Ticks since the last press with the menu closed; 3 launches a ball on the sixth tick.
    std::int32_t ticks_since_click = 3;

    // Input.
    bool key_w_held = false;
    bool key_s_held = false;
    bool key_a_held = false;
    bool key_d_held = false;
    bool key_lctrl_held = false;
    bool key_alt_held = false;
    float mouse_x = 0.0f;  // display pixels from the left edge
    float mouse_y = 0.0f;  // display pixels from the top edge
    float mouse_dx_accum = 0.0f;
    float mouse_dy_accum = 0.0f;  // down positive

    // Menu and modes.
    std::int32_t menu_open = 1;
    std::int32_t invert_y = 1;  // +1 or -1
    bool wireframe = false;
    std::int32_t slow_mode = 0;

    // Counters and loop flags.
    std::int32_t tick_count = 0;
    float crosshair_spread = 0.0f;
    bool redraw = true;
    bool quit = false;
};

// Sizes derived once from the display as it was created.
struct display_metrics {
    int display_width = 0;
    int display_height = 0;
    double width = 0.0;   // display_width as double, for layout and hit tests
    double height = 0.0;  // display_height as double
    float aspect = 0.0f;  // width / height divided in double, rounded to float
    int half_width = 0;
    int half_height = 0;
    int dot_x = 0;            // half_width - 1: x of the crosshair's centre point
    double text_top_y = 0.0;  // height * 24 / 1080: font size source and pointer text y
};

display_metrics derive_display_metrics(int display_width, int display_height);
