/*
 * Checks compute_menu_layout and compute_crosshair against fixed numbers at common screen sizes,
 * rounding each layout value to float first so that the numbers in the cases are exact.
 */
#include "menu_layout.h"

#include <gtest/gtest.h>

namespace {

// Layout values as the drawing hands them to the library: rounded once to float.
float f(double v) {
    return static_cast<float>(v);
}

// Expected values for one screen size; all three boxes share one left and one right edge.
struct layout_case {
    double width, height;
    float box_left, box_right;
    float resume_top, resume_bottom;
    float check_left, check_right, check_top, check_bottom;
    float resume_label, invert_label, quit_label;
    float stroke_half;
};

TEST(MenuLayout, RectanglesLabelsAndStrokesAtCommonSizes) {
    // At 1920 x 1080 the boxes span 0.35 W to 0.65 W (672 to 1248), resume runs from 0.41 H to
    // 0.49 H (442.8 to 529.2), the labels step by 0.1 H (474, 582, 690), and stroke_half is H / 60
    // = 18.
    const layout_case cases[] = {
        {1920, 1080, 672.0f, 1248.0f, 442.8f, 529.2f, 1172.4f, 1237.2f, 561.6f, 626.4f, 474.0f,
         582.0f, 690.0f, 18.0f},
        {1280, 720, 448.0f, 832.0f, 295.2f, 352.8f, 781.6f, 824.8f, 374.4f, 417.6f, 316.0f, 388.0f,
         460.0f, 12.0f},
        {800, 600, 280.0f, 520.0f, 246.0f, 294.0f, 478.0f, 514.0f, 312.0f, 348.0f, 263.33334f,
         323.33334f, 383.33334f, 10.0f},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const menu_layout l = compute_menu_layout(c.width, c.height);
        for (const menu_rect* box : {&l.resume_box, &l.invert_box, &l.quit_box}) {
            EXPECT_FLOAT_EQ(f(box->left), c.box_left);
            EXPECT_FLOAT_EQ(f(box->right), c.box_right);
        }
        EXPECT_FLOAT_EQ(f(l.resume_box.top), c.resume_top);
        EXPECT_FLOAT_EQ(f(l.resume_box.bottom), c.resume_bottom);
        EXPECT_FLOAT_EQ(f(l.check_box.left), c.check_left);
        EXPECT_FLOAT_EQ(f(l.check_box.right), c.check_right);
        EXPECT_FLOAT_EQ(f(l.check_box.top), c.check_top);
        EXPECT_FLOAT_EQ(f(l.check_box.bottom), c.check_bottom);
        EXPECT_FLOAT_EQ(f(l.resume_label_y), c.resume_label);
        EXPECT_FLOAT_EQ(f(l.invert_label_y), c.invert_label);
        EXPECT_FLOAT_EQ(f(l.quit_label_y), c.quit_label);
        // stroke_half is compared exactly, unlike the float-rounded values.
        EXPECT_EQ(l.stroke_half, c.stroke_half);
    }
}

// The boxes keep the 0.1 H step (550.8, 658.8), and the check box is a 0.06 H square inset 0.01 H
// from the invert box's right edge.
TEST(MenuLayout, BoxesAreStackedAndTheCheckBoxIsASquareInsideItsBox) {
    const menu_layout l = compute_menu_layout(1920, 1080);
    EXPECT_FLOAT_EQ(f(l.invert_box.top), 550.8f);
    EXPECT_FLOAT_EQ(f(l.invert_box.bottom), 637.2f);
    EXPECT_FLOAT_EQ(f(l.quit_box.top), 658.8f);
    EXPECT_FLOAT_EQ(f(l.quit_box.bottom), 745.2f);
    EXPECT_NEAR(l.check_box.right - l.check_box.left, 0.06 * 1080, 1e-9);
    EXPECT_NEAR(l.invert_box.right - l.check_box.right, 0.01 * 1080, 1e-9);
    EXPECT_FLOAT_EQ(f(l.status_y), 48.0f);
}

TEST(MenuLayout, CheckBoxEdgesAreEvaluatedInTheirWrittenOrder) {
    // (0.65 - 0.07 H / W) W is not bit-equal to 0.65 W - 0.07 H for every size.
    for (double w : {800.0, 1024.0, 1280.0, 1366.0, 1920.0}) {
        for (double h : {600.0, 720.0, 768.0, 1080.0}) {
            const menu_layout l = compute_menu_layout(w, h);
            // Exact equality holds only when the expression is written in the same order as the
            // layout code.
            EXPECT_EQ(l.check_box.left, (0.65 - h * 0.07 / w) * w);
            EXPECT_EQ(l.check_box.right, (0.65 - h * 0.01 / w) * w);
        }
    }
}

// Distances scale with (H / 1080)^2: 9 at 1080 becomes 9 × 4 / 9 = 4 at 720. outer is 1.5 × inner,
// and spread 1 doubles both.
TEST(Crosshair, DistancesGrowWithTheSquareOfTheHeight) {
    struct {
        double height;
        float spread, inner, outer;
    } const cases[] = {
        {1080, 0.0f, 9.0f, 13.5f},
        {1080, 1.0f, 18.0f, 27.0f},
        {720, 0.0f, 4.0f, 6.0f},
    };
    for (const auto& c : cases) {
        const crosshair_distances d = compute_crosshair(c.height, c.spread);
        EXPECT_FLOAT_EQ(d.inner, c.inner) << c.height << " " << c.spread;
        EXPECT_FLOAT_EQ(d.outer, c.outer) << c.height << " " << c.spread;
    }
}

}  // namespace
