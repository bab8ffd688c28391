// Cost of one call of each noise function and of one generator draw.
#include <benchmark/benchmark.h>

#include "noise/noise.h"

namespace {

// Four coordinates that walk on by an irrational-looking step, so every call lands at another
// fraction and, every few calls, in another cell; the wrap keeps them inside the terrain's range.
struct walk {
    float x = 0.1f, y = -7.3f, z = 21.9f, w = -40.6f;

    static float next(float c) {
        c += 0.3719f;
        return c > 64.0f ? c - 128.0f : c;
    }
    void step() {
        x = next(x);
        y = next(y);
        z = next(z);
        w = next(w);
    }
};

void bm_noise_1d(benchmark::State& state) {
    walk p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_1d(p.x, 1));
        p.step();
    }
}
BENCHMARK(bm_noise_1d);

void bm_noise_2d(benchmark::State& state) {
    walk p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_2d(p.x, p.y, 1));
        p.step();
    }
}
BENCHMARK(bm_noise_2d);

void bm_noise_3d(benchmark::State& state) {
    walk p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_3d(p.x, p.y, p.z, 1));
        p.step();
    }
}
BENCHMARK(bm_noise_3d);

void bm_noise_4d(benchmark::State& state) {
    walk p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise_4d(p.x, p.y, p.z, p.w, 1));
        p.step();
    }
}
BENCHMARK(bm_noise_4d);

void bm_periodic_noise_3d(benchmark::State& state) {
    walk p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(periodic_noise_3d(p.x, p.y, p.z, 16, 24, 300, 1));
        p.step();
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
