#include "ball_mesh.h"

#include <GL/gl.h>

#include <cmath>

#include "exact_float.h"

namespace {

// Radians: a fifth of a turn between ring points, the upper ring turned back half of one.
constexpr double ring_step = 1.2566370614359172;
constexpr double half_step = 0.6283185307179586;
constexpr double ring_radius_factor = 0.0008660254037;  // times 100: the radius, 0.0866
constexpr double ring_height = 0.05;
constexpr double apex_height = 0.1;

// Multiplied in this order so that every coordinate rounds as the ball is meant to.
point3d ring_point(const point3d& c, double a, double dz) {
    return {c.x + std::sin(a) * ring_radius_factor * 100.0,
            c.y + std::cos(a) * ring_radius_factor * 100.0, c.z + dz};
}

void send(const point3d& p) {
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

ball_vertices compute_ball_vertices(const vec3& centre) {
    const point3d c{centre.x, centre.y, centre.z};
    ball_vertices v{};
    v.top = {c.x, c.y, c.z + apex_height};
    v.bottom = {c.x, c.y, c.z - apex_height};
    for (int k = 0; k < 5; ++k) {
        v.upper[k] = ring_point(c, k * ring_step - half_step, ring_height);
        // The last of these angles is 2 pi, whose double sine is a tiny negative, not 0.
        v.lower[k] = ring_point(c, (k + 5) * ring_step, -ring_height);
    }
    return v;
}

void draw_ball(const ball_vertices& v) {
    glColor3d(1.0, 1.0, 1.0);

    glBegin(GL_TRIANGLE_FAN);
    {
        send(v.top);
        for (int k = 0; k <= 5; ++k) {
            send(v.upper[k % 5]);
        }
    }
    glEnd();

    glBegin(GL_TRIANGLE_FAN);
    {
        send(v.bottom);
        for (int k = 0; k <= 5; ++k) {
            send(v.lower[k % 5]);
        }
    }
    glEnd();

    // The band: each lower point sits under the gap between two upper points.
    glBegin(GL_TRIANGLES);
    {
        for (int k = 0; k < 5; ++k) {
            const int n = (k + 1) % 5;
            send(v.upper[k]);
            send(v.lower[k]);
            send(v.upper[n]);
            send(v.lower[k]);
            send(v.upper[n]);
            send(v.lower[n]);
        }
    }
    glEnd();
}
