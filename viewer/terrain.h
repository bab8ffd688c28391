// The 33 x 33 noise terrain: generated afresh every frame, then drawn as textured strips.
#pragma once

#include <array>

constexpr int terrain_size = 33;

struct terrain_vertex {
    float x, y, z;  // world units
    float r, g, b;  // tint; may fall outside [0, 1], OpenGL clamps it
};

using terrain_grid = std::array<std::array<terrain_vertex, terrain_size>, terrain_size>;

// Depends on no state: every call writes the same grid, [i][j] with i along x.
void generate_terrain_grid(terrain_grid& grid);

// Issues the 1,024 strips with the texture already bound.
void draw_terrain_grid(const terrain_grid& grid);
