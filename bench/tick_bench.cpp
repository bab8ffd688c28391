#include <benchmark/benchmark.h>

#include "tick.h"

namespace {

// A player walking diagonally while turning: every step of the tick runs, and the yaw
// keeps crossing the 0/400 seam.
void bm_tick(benchmark::State& state) {
    viewer_state s;
    s.menu_open = 0;
    s.key_w_held = true;
    s.key_a_held = true;
    float nod = 4.0f;
    for (auto _ : state) {
        s.mouse_dx_accum = 7.0f;  // 1.75 gradians a tick: a full turn every 229 ticks
        s.mouse_dy_accum = nod;   // up and down again, so the pitch stays in range
        nod = -nod;
        run_tick(s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(bm_tick);

}  // namespace
