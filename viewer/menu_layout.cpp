#include "menu_layout.h"

#include "exact_float.h"

menu_layout compute_menu_layout(double width, double height) {
    const double w = width;
    const double h = height;
    // Half the font's nominal size (24/1080 of the height): centres a text line in a box.
    const double label_offset = h * 12 / 1080;

    menu_layout l;
    l.resume_box = {0.35 * w, 0.41 * h, 0.65 * w, 0.49 * h};
    l.invert_box = {0.35 * w, 0.51 * h, 0.65 * w, 0.59 * h};
    // A square of side 0.06 H, 0.01 H inside the box's right, top and bottom edges.
    l.check_box = {(0.65 - h * 0.07 / w) * w, 0.52 * h, (0.65 - h * 0.01 / w) * w, 0.58 * h};
    l.quit_box = {0.35 * w, 0.61 * h, 0.65 * w, 0.69 * h};
    l.resume_label_y = 0.45 * h - label_offset;
    l.invert_label_y = 0.55 * h - label_offset;
    l.quit_label_y = 0.65 * h - label_offset;
    l.stroke_half = static_cast<float>(h / 60);
    l.status_y = h * 48 / 1080;
    return l;
}

crosshair_distances compute_crosshair(double height, float crosshair_spread) {
    const double g = 1 + static_cast<double>(crosshair_spread);
    // Square of the height, not proportional: 9 and 13.5 px at 1080, 4 and 6 at 720.
    return {static_cast<float>((height / 90) * g * height / 1440),
            static_cast<float>((height / 60) * g * height / 1440)};
}
