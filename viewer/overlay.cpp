/*
 * Sets a pixel-space orthographic projection with depth test and texturing off, computes the menu
 * layout once from the display size, and passes it to one of two painters chosen by menu_open. The
 * closed painter draws the crosshair, re-centres the pointer and prints the camera status; the
 * open painter draws the three boxes, the invert check mark, a drawn pointer and its coordinates.
 * The layout comes from the same function the press handler tests against, so drawn boxes and
 * clickable boxes match.
 */
#include "overlay.h"

#include <GL/gl.h>
#include <allegro5/allegro_opengl.h>
#include <allegro5/allegro_primitives.h>

#include "exact_float.h"
#include "menu_layout.h"

namespace {

constexpr float line_thickness = 2.0f;

// Equal channels on a 0 to 255 scale: 127 is the box fill, 63 the outline, 15 the menu text.
ALLEGRO_COLOR grey(unsigned char level) {
    return al_map_rgb(level, level, level);
}

// The library takes floats: each layout value is rounded once, here.
float f(double v) {
    return static_cast<float>(v);
}

// Fill first, outline second, so the border lies on top of the fill.
void draw_box(const menu_rect& r) {
    al_draw_filled_rectangle(f(r.left), f(r.top), f(r.right), f(r.bottom), grey(127));
    al_draw_rectangle(f(r.left), f(r.top), f(r.right), f(r.bottom), grey(63), line_thickness);
}

// Relies on draw_overlay having set the pixel projection; arm lengths grow with crosshair_spread,
// so a fast turn or move opens the gap.
void draw_crosshair(const viewer_state& s, const display_metrics& m) {
    const crosshair_distances d = compute_crosshair(m.height, s.crosshair_spread);
    const double x = m.half_width;
    const double y = m.half_height;
    // Each arm from its outer end to its inner end: left, up, right, down.
    glBegin(GL_LINES);
    glColor3f(0.8f, 0.8f, 1.0f);
    glVertex2d(x - d.outer, y);
    glVertex2d(x - d.inner, y);
    glVertex2d(x, y - d.outer);
    glVertex2d(x, y - d.inner);
    glVertex2d(x + d.outer, y);
    glVertex2d(x + d.inner, y);
    glVertex2d(x, y + d.outer);
    glVertex2d(x, y + d.inner);
    glEnd();
    // A second glBegin, since the primitive type cannot change between glBegin and glEnd.
    glBegin(GL_POINTS);
    glColor3f(0.8f, 0.8f, 1.0f);
    glVertex2d(m.dot_x, m.half_height + 0.5);
    glEnd();
}

void draw_closed_menu(const viewer_state& s, const display_metrics& m, ALLEGRO_DISPLAY* display,
                      const ALLEGRO_FONT* font, const menu_layout& layout) {
    draw_crosshair(s, m);
    // Whatever polygon mode earlier passes left, filled shapes and text are drawn filled from
    // here.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Reported back as a warp, which adds no motion.
    al_set_mouse_xy(display, m.half_width, m.half_height);
    al_draw_textf(font, grey(255), static_cast<float>(m.half_width), f(layout.status_y),
                  ALLEGRO_ALIGN_CENTRE, "x %f y %f z %f phi %f theta %f drag %f",
                  static_cast<double>(s.camera_pos.x), static_cast<double>(s.camera_pos.y),
                  static_cast<double>(s.camera_pos.z), s.yaw, s.pitch,
                  static_cast<double>(s.ball_drag));
}

void draw_open_menu(const viewer_state& s, const display_metrics& m, const ALLEGRO_FONT* font,
                    const menu_layout& layout) {
    const float cx = static_cast<float>(m.half_width);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // Each label comes after its box so the text lands on the fill.
    draw_box(layout.quit_box);
    al_draw_textf(font, grey(15), cx, f(layout.quit_label_y), ALLEGRO_ALIGN_CENTRE, "Quit");
    draw_box(layout.resume_box);
    al_draw_textf(font, grey(15), cx, f(layout.resume_label_y), ALLEGRO_ALIGN_CENTRE, "Resume");
    draw_box(layout.invert_box);

    // Drawn after invert_box, which contains it, so the check square sits on top.
    const menu_rect& c = layout.check_box;
    if (s.invert_y == 1) {
        // Under the outline, which is drawn over the cross's ends.
        al_draw_line(f(c.left), f(c.top), f(c.right), f(c.bottom), grey(15), line_thickness);
        al_draw_line(f(c.left), f(c.bottom), f(c.right), f(c.top), grey(15), line_thickness);
    }
    al_draw_rectangle(f(c.left), f(c.top), f(c.right), f(c.bottom), grey(15), line_thickness);
    al_draw_textf(font, grey(15), cx, f(layout.invert_label_y), ALLEGRO_ALIGN_CENTRE, "y Inverted");

    // The system cursor is hidden, so the menu draws its own pointer (float sums).
    const float d = layout.stroke_half;
    al_draw_line(s.mouse_x - d, s.mouse_y, s.mouse_x + d, s.mouse_y, grey(191), line_thickness);
    // The vertical stroke is darker and drawn last, so it covers the horizontal one where they
    // cross.
    al_draw_line(s.mouse_x, s.mouse_y - d, s.mouse_x, s.mouse_y + d, grey(63), line_thickness);
    al_draw_textf(font, grey(255), cx, f(m.text_top_y), ALLEGRO_ALIGN_CENTRE, "x %f y %f",
                  static_cast<double>(s.mouse_x), static_cast<double>(s.mouse_y));
}

}  // namespace

void draw_overlay(const viewer_state& s, const display_metrics& m, ALLEGRO_DISPLAY* display,
                  const ALLEGRO_FONT* font) {
    // Pixel space of the library's 2D calls: origin top-left, y down.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y downward to match the library's 2D
    // coordinates.
    glOrtho(0, m.width, m.height, 0, 0, 1);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);

    const menu_layout layout = compute_menu_layout(m.width, m.height);
    if (s.menu_open == 0) {
        draw_closed_menu(s, m, display, font, layout);
    } else {
        draw_open_menu(s, m, font, layout);
    }
}
