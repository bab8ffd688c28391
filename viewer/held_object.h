// The object held in front of the camera: two boxes in a private view that sways with noise.
#pragma once

#include "viewer_state.h"

struct held_vertex {
    float x, y, z;
    float r, g, b, a;
};

// 24 triangles, three vertices each: box 1 (triangles 0-11) carries a colour per vertex,
// box 2 (12-23) the single colour held_box2_colour.
constexpr int held_triangle_count = 24;
extern const held_vertex held_object_triangles[held_triangle_count * 3];
extern const float held_box2_colour[4];

// Weight of the sway: falls from 1 to 0 over the nine ticks before a launch, back over 120.
float sway_weight(std::int32_t ticks_since_click);

// The unit view direction the held object's look-at aims at, in double.
struct sway_direction {
    double x, y, z;
};
sway_direction compute_sway_direction(std::int32_t tick_count, std::int32_t ticks_since_click);

// Its own perspective and look-at, the triangles, then a depth clear for the overlay.
void draw_held_object(float aspect, const sway_direction& dir);
