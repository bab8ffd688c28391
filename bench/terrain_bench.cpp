#include <benchmark/benchmark.h>

#include "terrain.h"

namespace {

// The grid is generated afresh at every frame: at 120 frames per second it has 8.33 ms to share.
void bm_terrain_grid(benchmark::State& state) {
    terrain_grid grid;
    for (auto _ : state) {
        generate_terrain_grid(grid);
        benchmark::DoNotOptimize(grid);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_terrain_grid)->Unit(benchmark::kMicrosecond);

}  // namespace
