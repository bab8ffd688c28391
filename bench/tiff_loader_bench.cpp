// What loading a TIFF costs, each load in a fresh process: its time, and as counters the peak
// of the resident set above what the process held just before (peak_MiB) next to the image's
// own RGBA size (rgba_MiB).
//
// bm_load_tiff_g4: a large Group 4 file (a few kilobytes that decode to side x side RGBA
// pixels). video:0 loads into a memory bitmap; video:1 into a video bitmap of an OpenGL window,
// as the viewer does, and needs an X display.
//
// bm_load_tiff_layout/...: layouts whose strips or tiles hold more rows than a band, one load
// into a memory bitmap alternating with libtiff's own whole-image read of the same file into a
// fresh raster in this process, the order swapped every iteration: libtiff_ms is the read's
// mean time and loader_per_libtiff the ratio of the two sums.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "measured_load.h"
#include "tiff_writers.h"

namespace {

namespace fs = std::filesystem;

using tiff_writers::Layout;

// The files, written once per layout and removed at exit.
class files {
  public:
    ~files() {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }
    std::string of(const Layout& layout) {
        auto found = paths_.find(layout.name);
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
        const std::string path = (dir_ / (std::to_string(paths_.size()) + ".tif")).string();
        if (!tiff_writers::write_layout(path, layout)) {
            fs::remove(path);
            return {};
        }
        return paths_[layout.name] = path;
    }

  private:
    fs::path dir_;
    std::map<std::string, std::string> paths_;
};

files tiff_files;

double rgba_mib(const Layout& layout) {
    return static_cast<double>(layout.width) * layout.height * 4 / (1024 * 1024);
}

void bm_load_tiff_g4(benchmark::State& state) {
    const auto side = static_cast<uint32_t>(state.range(0));
    const bool video = state.range(1) != 0;
    if (video && !std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (DISPLAY is not set)");
        return;
    }
    const Layout layout = tiff_writers::diagonal_g4(side);
    const std::string path = tiff_files.of(layout);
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
    state.counters["rgba_MiB"] = rgba_mib(layout);
}
BENCHMARK(bm_load_tiff_g4)
    ->ArgsProduct({{8192, 16384}, {0, 1}})
    ->ArgNames({"side", "video"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// libtiff's own whole-image read, as a program without the loader would make it; its seconds,
// or a negative number where it fails.
double libtiff_whole_read(const std::string& path, const Layout& layout) {
    const auto start = std::chrono::steady_clock::now();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFF* tif = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        return -1;
    }
    const std::unique_ptr<uint32_t[]> raster(new uint32_t[size_t{layout.width} * layout.height]);
    const int ok = TIFFReadRGBAImageOriented(tif, layout.width, layout.height, raster.get(),
                                             ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok == 1 ? seconds : -1;
}

void bm_load_tiff_layout(benchmark::State& state, const Layout& layout) {
    const std::string path = tiff_files.of(layout);
    if (path.empty()) {
        state.SkipWithError("could not write the test file");
        return;
    }
    double loader_seconds = 0;
    double libtiff_seconds = 0;
    double peak_mib = 0;
    bool loader_first = true;
    for (auto _ : state) {
        measured_load::result r;
        double read = -1;
        if (loader_first) {
            r = measured_load::load_in_child(path, false);
            read = libtiff_whole_read(path, layout);
        } else {
            read = libtiff_whole_read(path, layout);
            r = measured_load::load_in_child(path, false);
        }
        loader_first = !loader_first;
        if (!r.loaded || read < 0) {
            state.SkipWithError(!r.loaded ? "the loader did not load the file"
                                          : "libtiff did not read the file");
            break;
        }
        state.SetIterationTime(r.seconds);
        loader_seconds += r.seconds;
        libtiff_seconds += read;
        peak_mib = std::max(peak_mib, static_cast<double>(r.peak_kib) / 1024);
    }
    if (libtiff_seconds > 0) {
        state.counters["libtiff_ms"] =
            1000 * libtiff_seconds / static_cast<double>(state.iterations());
        state.counters["loader_per_libtiff"] = loader_seconds / libtiff_seconds;
    }
    state.counters["peak_MiB"] = peak_mib;
    state.counters["rgba_MiB"] = rgba_mib(layout);
}

// Separate planes and YCbCr blocks in one strip; RGBA in tiles a whole image tall, at 8 bits
// and, where libtiff has ZSTD, at 16; and the Group 4 file of the peak test.
const int registered = [] {
    std::vector<Layout> layouts = {
        {"separate_planes_one_strip_16384x5400", 16384, 5400, PHOTOMETRIC_RGB, 8, 3,
         COMPRESSION_NONE, 5400, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_SEPARATE},
        {"ycbcr_2x2_one_strip_16384x10000", 16384, 10000, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_LZW,
         10000, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 2, 2},
        {"rgba_tiles_16x16384_16384x16384", 16384, 16384, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW, 0,
         16, 16384},
        {"rgba_tiles_16x4096_4096x4096", 4096, 4096, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW, 0, 16,
         4096},
    };
    if (TIFFIsCODECConfigured(COMPRESSION_ZSTD)) {
        layouts.push_back({"rgba_16bit_zstd_tiles_16x16384_16384x16384", 16384, 16384,
                           PHOTOMETRIC_RGB, 16, 4, COMPRESSION_ZSTD, 0, 16, 16384});
    }
    Layout g4 = tiff_writers::diagonal_g4(8192);
    g4.name = "g4_one_strip_8192x8192";
    layouts.push_back(g4);
    for (const Layout& layout : layouts) {
        benchmark::RegisterBenchmark(("bm_load_tiff_layout/" + layout.name).c_str(),
                                     bm_load_tiff_layout, layout)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
