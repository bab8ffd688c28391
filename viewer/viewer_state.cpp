/*
 * Turns the display's pixel size into the layout values that drawing and hit tests reuse, computed
 * once.
 */
#include "viewer_state.h"

#include "exact_float.h"

display_metrics derive_display_metrics(int display_width, int display_height) {
    display_metrics m;
    m.display_width = display_width;
    m.display_height = display_height;
    m.width = display_width;
    m.height = display_height;
    m.aspect = static_cast<float>(m.width / m.height);
    m.half_width = display_width / 2;
    m.half_height = display_height / 2;
    m.dot_x = m.half_width - 1;
    // A 720-pixel-high display gives 16.0.
    m.text_top_y = m.height * 24 / 1080;
    return m;
}
