// The one geometry of the pause menu and the crosshair, in display pixels (y down).
//
// Values are the double expressions of the display's width W and height H, in the order
// written; drawing rounds each once to float where the library takes floats, while the
// menu's hit tests compare against the doubles with inclusive bounds.
#pragma once

struct menu_rect {
    double left, top, right, bottom;

    bool contains(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct menu_layout {
    menu_rect resume_box;
    menu_rect invert_box;
    menu_rect check_box;  // inside invert_box; the only part of it that reacts
    menu_rect quit_box;
    double resume_label_y, invert_label_y, quit_label_y;  // tops of the centred labels
    float stroke_half;                                    // half-length of a pointer stroke
    double status_y;                                      // top of the status line
};

menu_layout compute_menu_layout(double width, double height);

struct crosshair_distances {
    float inner, outer;  // from the centre to each arm's ends; grow with H squared
};

crosshair_distances compute_crosshair(double height, float crosshair_spread);
