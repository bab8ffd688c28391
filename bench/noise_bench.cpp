// Cost of one call of each noise function and of one generator draw.
#include <benchmark/benchmark.h>

#include "noise/noise.h"

namespace {

// Coordinates walk on by an irrational-looking step, so every call lands at another fraction
// and, every few calls, in another cell; the wrap keeps them inside the terrain's range.
float next_coordinate(float x) {
    x += 0.3719f;
    return x > 64.0f ? x - 128.0f : x;
}

void bm_noise_1d(benchmark::State& state) {
    float x = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_1d(x, 1));
        x = next_coordinate(x);
    }
}
BENCHMARK(bm_noise_1d);

void bm_noise_2d(benchmark::State& state) {
    float x = 0.1f;
    float y = -7.3f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_2d(x, y, 1));
        x = next_coordinate(x);
        y = next_coordinate(y);
    }
}
BENCHMARK(bm_noise_2d);

void bm_noise_3d(benchmark::State& state) {
    float x = 0.1f;
    float y = -7.3f;
    float z = 21.9f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_3d(x, y, z, 1));
        x = next_coordinate(x);
        y = next_coordinate(y);
        z = next_coordinate(z);
    }
}
BENCHMARK(bm_noise_3d);

void bm_noise_4d(benchmark::State& state) {
    float x = 0.1f;
    float y = -7.3f;
    float z = 21.9f;
    float w = -40.6f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_4d(x, y, z, w, 1));
        x = next_coordinate(x);
        y = next_coordinate(y);
        z = next_coordinate(z);
        w = next_coordinate(w);
    }
}
BENCHMARK(bm_noise_4d);

void bm_periodic_noise_3d(benchmark::State& state) {
    float x = 0.1f;
    float y = -7.3f;
    float z = 21.9f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(periodic_noise_3d(x, y, z, 16, 24, 300, 1));
        x = next_coordinate(x);
        y = next_coordinate(y);
        z = next_coordinate(z);
    }
}
BENCHMARK(bm_periodic_noise_3d);

// One draw; the block regeneration is amortised over every 624th call.
void bm_mt_next_u32(benchmark::State& state) {
    mt_seed(5489u);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mt_next_u32());
    }
}
BENCHMARK(bm_mt_next_u32);

}  // namespace
