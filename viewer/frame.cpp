/*
 * Draws one frame in a fixed order: clear colour and depth, set the camera view, draw the textured
 * terrain regenerated into the caller's grid, then the ball, the held object and the overlay. It
 * then clears the redraw request and flips. The held object loads a projection of its own, so the
 * world must be drawn before it.
 */
#include "frame.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <allegro5/allegro_opengl.h>

#include "ball_mesh.h"
#include "held_object.h"
#include "overlay.h"

namespace {

// The camera goes into the projection matrix; the modelview stays the identity all frame.
void set_up_world_view(const viewer_state& s, const display_metrics& m) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(85.0, static_cast<double>(m.aspect), 0.001, 1000000.0);
    gluLookAt(s.camera_pos.x, s.camera_pos.y, s.camera_pos.z, s.look_at_point.x, s.look_at_point.y,
              s.look_at_point.z, s.camera_up.x, s.camera_up.y, s.camera_up.z);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void draw_frame(viewer_state& s, const display_metrics& m, const viewer_resources& res,
                terrain_grid& grid) {
    al_clear_to_color(al_map_rgb(0, 0, 0));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_up_world_view(s, m);
    // Applies to everything drawn after it this frame until it is changed.
    glPolygonMode(GL_FRONT_AND_BACK, s.wireframe ? GL_LINE : GL_FILL);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, res.terrain_texture);
    generate_terrain_grid(grid);
    draw_terrain_grid(grid);
    glDisable(GL_TEXTURE_2D);

    draw_ball(compute_ball_vertices(s.ball_pos));
    draw_held_object(m.aspect, compute_sway_direction(s.tick_count, s.ticks_since_click));
    draw_overlay(s, m, res.display, res.font);

    s.redraw = false;
    al_flip_display();
}
