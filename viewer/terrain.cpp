#include "terrain.h"

#include <GL/gl.h>

#include "exact_float.h"
#include "noise/gradient_noise.h"

namespace {

// Noise coordinate of the colour fields for grid index n: a third of a unit per index from
// 0.333 (the double constant, not one third), formed in double and rounded to float once.
// Dividing in float first gives a different value for ten of the 33 indices.
float colour_coordinate(int n) {
    return static_cast<float>(n / 3.0 + 0.333);
}

}  // namespace

void generate_terrain_grid(terrain_grid& grid) {
    // The colour coordinates depend on one index each: form them once, not per vertex.
    std::array<float, terrain_size> colour_at{};
    for (int n = 0; n < terrain_size; ++n) {
        colour_at[n] = colour_coordinate(n);
    }

    for (int i = 0; i < terrain_size; ++i) {
        const float u = colour_at[i];
        for (int j = 0; j < terrain_size; ++j) {
            const float v = colour_at[j];
            // Height noise every quarter unit; both coordinates are exact in float.
            const float e =
                noise_2d(0.25f * static_cast<float>(i), 0.25f * static_cast<float>(j), 1);
            // h is stored as float before it enters the colour formulas below.
            const double h = static_cast<float>(0.5 * e + 0.5);
            const double cr = noise_2d(u, v, 3);
            const double cg = noise_2d(u, v, 4);
            const double cb = noise_2d(u, v, 5);

            terrain_vertex& out = grid[i][j];
            out.x = static_cast<float>(i - 16);
            out.y = static_cast<float>(j - 16);
            out.z = static_cast<float>(2.0 * h);
            // The lower the vertex, the darker it is and the more the colour noise shows.
            out.r = static_cast<float>(1.0 - (1.0 - h) * (1.5 - 0.5 * cr));
            out.g = static_cast<float>(1.0 - (1.0 - h) * (1.5 - 0.25 * cg));
            out.b = static_cast<float>(1.0 - (1.0 - h) * (1.25 - 0.25 * cb));
        }
    }
}

namespace {

void send_vertex(const terrain_vertex& p, float s, float t) {
    glTexCoord2f(s, t);
    glColor3f(p.r, p.g, p.b);
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

void draw_terrain_grid(const terrain_grid& grid) {
    // One strip per cell, each carrying the whole texture; column by column from x = -16.
    for (int i = 0; i < terrain_size - 1; ++i) {
        for (int j = 1; j < terrain_size; ++j) {
            glBegin(GL_TRIANGLE_STRIP);
            {
                send_vertex(grid[i][j - 1], 0.0f, 0.0f);
                send_vertex(grid[i][j], 0.0f, 1.0f);
                send_vertex(grid[i + 1][j - 1], 1.0f, 0.0f);
                send_vertex(grid[i + 1][j], 1.0f, 1.0f);
            }
            glEnd();
        }
    }
}
