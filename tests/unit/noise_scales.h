// Output scales of the noise as single-precision values, and the exact results they give at
// half-way points, shared by the noise tests.
#pragma once

constexpr float scale_1d = 0.188f;
constexpr float scale_2d = 0.507f;
constexpr float scale_3d = 0.936f;
constexpr float scale_4d = 0.87f;

// k times a scale, rounded once to float. At half-way points every intermediate value is
// exact, so the noise must return exactly this.
inline float scaled(double k, float scale) {
    return static_cast<float>(k * static_cast<double>(scale));
}
