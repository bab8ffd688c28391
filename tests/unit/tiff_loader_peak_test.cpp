// What loading a large texture may cost: an 8192 x 8192 Group 4 file, a few kilobytes that
// decode to 256 MiB of RGBA, loads in a fresh child process whose resident set rises no more
// than 1.25 times that above what it held just before. Without a display into a memory bitmap;
// with one into a video bitmap, whose texture Mesa's software renderer keeps in the process's
// own memory. The second needs an X display with software OpenGL and is measured instead when
// TIFF_LOADER_PEAK_WITH_DISPLAY=1 says that one is there, as the end-to-end test
// test_texture_memory.py does under its own Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "measured_load.h"
#include "tiff_writers.h"

namespace fs = std::filesystem;

namespace {

constexpr int side = 8192;
constexpr long rgba_kib = long{side} * side * 4 / 1024;
constexpr long bound_kib = rgba_kib * 5 / 4;

// Under AddressSanitizer the resident set also holds shadow memory and freed blocks in
// quarantine, so the bound says nothing there.
bool sanitized() {
    const char* value = std::getenv("TERRAIN_SANITIZED");
    return value && std::string(value) == "1";
}

class TiffLoaderPeak : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "tiff_loader_peak.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "g4.tif").string();
        ASSERT_TRUE(tiff_writers::write_diagonal_g4(path_, side));
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static void check_load(bool with_display) {
        ASSERT_FALSE(path_.empty());
        // Both sides of the diagonal at the corners, the middle and across band edges.
        const std::vector<measured_load::point> points = {
            {0, 0},       {0, 1},       {side - 1, side - 2}, {side - 2, side - 1},
            {4095, 4096}, {4096, 4096}, {100, 8000},          {8000, 100}};
        const measured_load::result r = measured_load::load_in_child(path_, with_display, points);
        ASSERT_TRUE(r.reported) << "the child ended with wait status " << r.status;
        ASSERT_TRUE(r.set_up) << "the child could not start the library"
                              << (with_display ? " or open a display" : "");
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.video, with_display);
        EXPECT_EQ(r.width, side);
        EXPECT_EQ(r.height, side);
        ASSERT_EQ(r.samples, static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [x, y] = points[i];
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            const unsigned char grey = tiff_writers::black_at(x, y) ? 0 : 255;
            EXPECT_EQ(r.rgba[i], (std::array<unsigned char, 4>{grey, grey, grey, 255}));
        }
        RecordProperty("peak_kib", static_cast<int>(r.peak_kib));
        // The bitmap's own pixels are resident by the end; a lower peak means the measurement
        // missed them.
        EXPECT_GE(r.peak_kib, rgba_kib);
        if (!sanitized()) {
            EXPECT_LE(r.peak_kib, bound_kib)
                << "peak " << r.peak_kib / 1024 << " MiB above the baseline for " << rgba_kib / 1024
                << " MiB of pixels";
        }
    }

    static fs::path dir_;
    static std::string path_;
};

fs::path TiffLoaderPeak::dir_;
std::string TiffLoaderPeak::path_;

// A memory bitmap, or a video bitmap where TIFF_LOADER_PEAK_WITH_DISPLAY=1.
TEST_F(TiffLoaderPeak, Loads8192SquareWithinTheBound) {
    const char* with_display = std::getenv("TIFF_LOADER_PEAK_WITH_DISPLAY");
    check_load(with_display && std::string(with_display) == "1");
}

}  // namespace
