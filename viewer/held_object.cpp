#include "held_object.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "exact_float.h"
#include "noise/gradient_noise.h"

namespace {

// Box 2's one colour, single precision.
constexpr float box2_r = 0.4f;
constexpr float box2_g = 0.3f;
constexpr float box2_b = 0.3f;
constexpr float box2_a = 1.0f;

}  // namespace

const float held_box2_colour[4] = {box2_r, box2_g, box2_b, box2_a};

// Box 1's colours follow its corners: red 0.2 at x = 0.1 and 0.7 at x = 0.2, green likewise
// from y = 0.6 to 1.4, blue from z = -0.1 to -0.2. The one alpha of 0.95 lets the frame behind
// show faintly through triangle 10 once the overlay has switched blending on.
// clang-format off
const held_vertex held_object_triangles[held_triangle_count * 3] = {
    // Box 1, face y = 0.6.
    {0.1f, 0.6f, -0.1f, 0.2f, 0.2f, 0.2f, 1.0f},
    {0.1f, 0.6f, -0.2f, 0.2f, 0.2f, 0.7f, 1.0f},
    {0.2f, 0.6f, -0.1f, 0.7f, 0.2f, 0.2f, 1.0f},
    {0.1f, 0.6f, -0.2f, 0.2f, 0.2f, 0.7f, 1.0f},
    {0.2f, 0.6f, -0.1f, 0.7f, 0.2f, 0.2f, 1.0f},
    {0.2f, 0.6f, -0.2f, 0.7f, 0.2f, 0.7f, 1.0f},
    // Box 1, face y = 1.4.
    {0.2f, 1.4f, -0.1f, 0.7f, 0.7f, 0.2f, 1.0f},
    {0.2f, 1.4f, -0.2f, 0.7f, 0.7f, 0.7f, 1.0f},
    {0.1f, 1.4f, -0.1f, 0.2f, 0.7f, 0.2f, 1.0f},
    {0.2f, 1.4f, -0.2f, 0.7f, 0.7f, 0.7f, 1.0f},
    {0.1f, 1.4f, -0.1f, 0.2f, 0.7f, 0.2f, 1.0f},
    {0.1f, 1.4f, -0.2f, 0.2f, 0.7f, 0.7f, 1.0f},
    // Box 1, face x = 0.2.
    {0.2f, 0.6f, -0.1f, 0.7f, 0.2f, 0.2f, 1.0f},
    {0.2f, 0.6f, -0.2f, 0.7f, 0.2f, 0.7f, 1.0f},
    {0.2f, 1.4f, -0.1f, 0.7f, 0.7f, 0.2f, 1.0f},
    {0.2f, 0.6f, -0.2f, 0.7f, 0.2f, 0.7f, 1.0f},
    {0.2f, 1.4f, -0.1f, 0.7f, 0.7f, 0.2f, 1.0f},
    {0.2f, 1.4f, -0.2f, 0.7f, 0.7f, 0.7f, 1.0f},
    // Box 1, face x = 0.1.
    {0.1f, 1.4f, -0.1f, 0.2f, 0.7f, 0.2f, 1.0f},
    {0.1f, 1.4f, -0.2f, 0.2f, 0.7f, 0.7f, 1.0f},
    {0.1f, 0.6f, -0.1f, 0.2f, 0.2f, 0.2f, 1.0f},
    {0.1f, 1.4f, -0.2f, 0.2f, 0.7f, 0.7f, 1.0f},
    {0.1f, 0.6f, -0.1f, 0.2f, 0.2f, 0.2f, 1.0f},
    {0.1f, 0.6f, -0.2f, 0.2f, 0.2f, 0.7f, 1.0f},
    // Box 1, face z = -0.1.
    {0.1f, 0.6f, -0.1f, 0.2f, 0.2f, 0.2f, 1.0f},
    {0.1f, 1.4f, -0.1f, 0.2f, 0.7f, 0.2f, 1.0f},
    {0.2f, 0.6f, -0.1f, 0.7f, 0.2f, 0.2f, 1.0f},
    {0.1f, 1.4f, -0.1f, 0.2f, 0.7f, 0.2f, 1.0f},
    {0.2f, 0.6f, -0.1f, 0.7f, 0.2f, 0.2f, 1.0f},
    {0.2f, 1.4f, -0.1f, 0.7f, 0.7f, 0.2f, 0.95f},
    // Box 1, face z = -0.2.
    {0.1f, 0.6f, -0.2f, 0.2f, 0.2f, 0.7f, 1.0f},
    {0.1f, 1.4f, -0.2f, 0.2f, 0.7f, 0.7f, 1.0f},
    {0.2f, 0.6f, -0.2f, 0.7f, 0.2f, 0.7f, 1.0f},
    {0.1f, 1.4f, -0.2f, 0.2f, 0.7f, 0.7f, 1.0f},
    {0.2f, 0.6f, -0.2f, 0.7f, 0.2f, 0.7f, 1.0f},
    {0.2f, 1.4f, -0.2f, 0.7f, 0.7f, 0.7f, 1.0f},
    // Box 2, face y = 0.8.
    {0.1f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    // Box 2, face y = 0.
    {0.2f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    // Box 2, face x = 0.2.
    {0.2f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    // Box 2, face x = 0.1.
    {0.1f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    // Box 2, face z = -0.3.
    {0.1f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.3f, box2_r, box2_g, box2_b, box2_a},
    // Box 2, face z = -0.2.
    {0.1f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.1f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.8f, -0.2f, box2_r, box2_g, box2_b, box2_a},
    {0.2f, 0.0f, -0.2f, box2_r, box2_g, box2_b, box2_a},
};
// clang-format on

float sway_weight(std::int32_t ticks_since_click) {
    // Ticks at 120 per second: the launch comes 9 ticks after the press, the sway back 1 s later.
    const double t = ticks_since_click;
    double w = 1.0;
    if (ticks_since_click <= 9) {
        w = (9.0 - t) / 9.0;
    } else if (ticks_since_click <= 129) {
        w = (t - 9.0) / 120.0;
    }
    return static_cast<float>(w);
}

sway_direction compute_sway_direction(std::int32_t tick_count, std::int32_t ticks_since_click) {
    const double w = sway_weight(ticks_since_click);
    // Noise time advances one unit every 500 ticks; held in float as noise_1d takes it.
    const float time = static_cast<float>(tick_count / 500.0);
    const double nx = noise_1d(time, 0);
    const double ny = noise_1d(time, 1);
    const double nz = noise_1d(time, 2);

    // The rest direction +y, pushed aside by at most a thirtieth of the noise. The vector
    // and its length are single precision; the quotients stay in double for gluLookAt.
    const float sx = static_cast<float>(nx * w / 30.0);
    const float sy = static_cast<float>(1.0 + ny * w / 30.0);
    const float sz = static_cast<float>(nz * w / 30.0);
    const double squares =
        static_cast<double>(sx) * sx + static_cast<double>(sy) * sy + static_cast<double>(sz) * sz;
    const double length = static_cast<float>(std::pow(squares, 0.5));
    return {sx / length, sy / length, sz / length};
}

void draw_held_object(float aspect, const sway_direction& dir) {
    // A view of its own, from the origin: the object keeps its place however the camera moves.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(85.0, aspect, 0.001, 1000000.0);
    gluLookAt(0.0, 0.0, 0.0, dir.x, dir.y, dir.z, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    constexpr int box1_vertex_count = held_triangle_count / 2 * 3;
    glBegin(GL_TRIANGLES);
    {
        for (int k = 0; k < box1_vertex_count; ++k) {
            const held_vertex& p = held_object_triangles[k];
            glColor4f(p.r, p.g, p.b, p.a);
            glVertex3d(p.x, p.y, p.z);
        }
        glColor4f(held_box2_colour[0], held_box2_colour[1], held_box2_colour[2],
                  held_box2_colour[3]);
        for (int k = box1_vertex_count; k < held_triangle_count * 3; ++k) {
            const held_vertex& p = held_object_triangles[k];
            glVertex3d(p.x, p.y, p.z);
        }
    }
    glEnd();

    // The overlay draws from a clean depth buffer.
    glClear(GL_DEPTH_BUFFER_BIT);
}
