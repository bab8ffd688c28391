// The ball as twelve points and twenty triangles around ball_pos, in double precision.
#pragma once

#include "viewer_state.h"

struct point3d {
    double x, y, z;
};

struct ball_vertices {
    point3d top, bottom;
    point3d upper[5];  // ring 30 degrees above the centre
    point3d lower[5];  // ring 30 degrees below, under the upper ring's gaps
};

ball_vertices compute_ball_vertices(const vec3& centre);

// White fans for the two caps, then the band; face culling is off, so every winding shows.
void draw_ball(const ball_vertices& v);
