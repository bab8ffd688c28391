/*
 * Checks choose_display_mode, which reads mode sizes through a callback and returns an index, and
 * derive_display_metrics, which gives the viewer's drawing sizes for a display. Logging each
 * callback index pins which modes were looked at.
 */
#include "display_mode.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "viewer_state.h"

namespace {

struct mode_case {
    const char* name;
    std::vector<std::pair<int, int>> modes;
    int chosen;
};

TEST(DisplayModeChoice, LastRiseAmongAllButTheLastModeWins) {
    const mode_case cases[] = {
        {"ascending", {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}}, 3},
        {"rise after a fall",
         {{1280, 1024}, {1920, 1080}, {1024, 768}, {1280, 960}, {800, 600}},
         3},
        {"repeated sizes", {{800, 600}, {1024, 768}, {1024, 768}, {1024, 768}, {640, 480}}, 1},
        {"falling", {{1920, 1080}, {1280, 1024}, {1024, 768}, {800, 600}}, 0},
        {"two modes", {{640, 480}, {1920, 1080}}, 0},
        {"one mode", {{1920, 1080}}, 0},
        {"no modes", {}, 0},
    };
    for (const mode_case& c : cases) {
        std::vector<int> reads;
        // With area as the size, "rise after a fall" rises at 1 and 3, so 3 wins. In "repeated
        // sizes", equal areas are not rises, which leaves 1. With no rise, or fewer than three
        // modes, the result is 0.
        const int chosen = choose_display_mode(static_cast<int>(c.modes.size()), [&](int i) {
            reads.push_back(i);
            return c.modes.at(static_cast<size_t>(i)).first *
                   c.modes.at(static_cast<size_t>(i)).second;
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
        // Modes 0..n-2 in order, once each; the last is never read.
        for (size_t k = 0; k < reads.size(); ++k) {
            EXPECT_EQ(reads[k], static_cast<int>(k)) << c.name;
        }
        // Expects n - 1 reads for two or more modes, and none for zero or one.
        EXPECT_EQ(reads.size(), c.modes.size() < 2 ? 0u : c.modes.size() - 1) << c.name;
    }
}

TEST(DisplayMetrics, SizesDerivedFromTheDisplay) {
    struct {
        int width, height;
        int half_width, half_height, dot_x, font_size;
    } const cases[] = {
        {1920, 1080, 960, 540, 959, 24}, {1680, 1050, 840, 525, 839, 23},
        {1365, 767, 682, 383, 681, 17},  {1024, 768, 512, 384, 511, 17},
        {800, 600, 400, 300, 399, 13},
    };
    for (const auto& c : cases) {
        const display_metrics m = derive_display_metrics(c.width, c.height);
        EXPECT_EQ(m.half_width, c.half_width);
        EXPECT_EQ(m.half_height, c.half_height);
        // dot_x is one less than half_width, and the halves round down: 1365 gives 682.
        EXPECT_EQ(m.dot_x, c.dot_x);
        // text_top_y is height / 45 without rounding, so truncating it gives the font size: 768 /
        // 45 ≈ 17.07 becomes 17.
        EXPECT_EQ(static_cast<int>(m.text_top_y), c.font_size) << c.height;
        EXPECT_EQ(static_cast<int>(m.text_top_y), c.height / 45) << c.height;
    }
    EXPECT_DOUBLE_EQ(derive_display_metrics(1024, 768).text_top_y, 17.066666666666666);
    EXPECT_EQ(derive_display_metrics(1920, 1080).aspect, static_cast<float>(16.0 / 9.0));
}

}  // namespace
