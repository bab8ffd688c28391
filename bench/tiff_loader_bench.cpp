// One al_load_bitmap of a large Group 4 TIFF (a few kilobytes that decode to side x side RGBA
// pixels), each in a fresh process: its time, and as counters the peak of the resident set above
// what the process held just before (peak_MiB) next to the image's own RGBA size (rgba_MiB).
// video:0 loads into a memory bitmap; video:1 into a video bitmap of an OpenGL window, as the
// viewer does, and needs an X display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "measured_load.h"
#include "tiff_writers.h"

namespace {

namespace fs = std::filesystem;

// The files, written once per side and removed at exit.
class files {
  public:
    ~files() {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }
    std::string of_side(uint32_t side) {
        auto found = paths_.find(side);
        if (found != paths_.end()) {
            return found->second;
        }
        if (dir_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "tiff_loader_bench.XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                return {};
            }
            dir_ = pattern;
        }
        const std::string path = (dir_ / ("g4_" + std::to_string(side) + ".tif")).string();
        if (!tiff_writers::write_diagonal_g4(path, side)) {
            return {};
        }
        return paths_[side] = path;
    }

  private:
    fs::path dir_;
    std::map<uint32_t, std::string> paths_;
};

files g4_files;

void bm_load_tiff_g4(benchmark::State& state) {
    const auto side = static_cast<uint32_t>(state.range(0));
    const bool video = state.range(1) != 0;
    if (video && !std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (DISPLAY is not set)");
        return;
    }
    const std::string path = g4_files.of_side(side);
    if (path.empty()) {
        state.SkipWithError("could not write the test file");
        return;
    }
    double peak_mib = 0;
    for (auto _ : state) {
        const measured_load::result r = measured_load::load_in_child(path, video);
        if (!r.loaded || r.video != video) {
            state.SkipWithError(!r.set_up   ? "the child could not start the library or display"
                                : !r.loaded ? "the file did not load"
                                            : "the bitmap is not of the asked kind");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak_mib = std::max(peak_mib, static_cast<double>(r.peak_kib) / 1024);
    }
    state.counters["peak_MiB"] = peak_mib;
    state.counters["rgba_MiB"] = static_cast<double>(side) * side * 4 / (1024 * 1024);
}
BENCHMARK(bm_load_tiff_g4)
    ->ArgsProduct({{8192, 16384}, {0, 1}})
    ->ArgNames({"side", "video"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
