#include "input.h"

#include "exact_float.h"
#include "menu_layout.h"
#include "tick.h"

namespace {

// Keys that are tracked while held. Only the left Ctrl and the left Alt count.
struct held_key {
    int keycode;
    bool viewer_state::*flag;
};

constexpr held_key held_keys[] = {
    {ALLEGRO_KEY_W, &viewer_state::key_w_held},
    {ALLEGRO_KEY_S, &viewer_state::key_s_held},
    {ALLEGRO_KEY_A, &viewer_state::key_a_held},
    {ALLEGRO_KEY_D, &viewer_state::key_d_held},
    {ALLEGRO_KEY_LCTRL, &viewer_state::key_lctrl_held},
    {ALLEGRO_KEY_ALT, &viewer_state::key_alt_held},
};

void set_held(viewer_state& s, int keycode, bool held) {
    for (const held_key& k : held_keys) {
        if (k.keycode == keycode) {
            s.*k.flag = held;
        }
    }
}

void key_down(viewer_state& s, int keycode) {
    set_held(s, keycode, true);
    switch (keycode) {
        case ALLEGRO_KEY_F:
            s.wireframe = !s.wireframe;
            break;
        case ALLEGRO_KEY_R:
            s.slow_mode = (s.slow_mode + 1) % 2;
            break;
        case ALLEGRO_KEY_P:
            // Only these three: the previous-tick values keep the jump for the next tick.
            s.camera_pos = {0.0f, 0.0f, 9.0f};
            s.yaw = 100.0;
            s.pitch = 0.0;
            break;
        case ALLEGRO_KEY_ESCAPE:
            s.menu_open = (s.menu_open + 1) % 2;
            break;
        case ALLEGRO_KEY_F4:
            if (s.key_alt_held) {
                s.quit = true;
            }
            break;
        default:
            break;
    }
}

void pointer_moved(viewer_state& s, const ALLEGRO_MOUSE_EVENT& mouse) {
    s.mouse_x = static_cast<float>(mouse.x);
    s.mouse_y = static_cast<float>(mouse.y);
    s.mouse_dx_accum = static_cast<float>(static_cast<double>(s.mouse_dx_accum) + mouse.dx);
    s.mouse_dy_accum = static_cast<float>(static_cast<double>(s.mouse_dy_accum) + mouse.dy);
}

void mouse_pressed(viewer_state& s, const display_metrics& m) {
    if (s.menu_open == 0) {
        s.ticks_since_click = 0;  // starts a throw, or restarts a pending one
        return;
    }
    // The last reported pointer position, not the press's own coordinates. The three tests
    // run in turn; their vertical ranges are disjoint, so at most one acts.
    const menu_layout layout = compute_menu_layout(m.width, m.height);
    const double x = s.mouse_x;
    const double y = s.mouse_y;
    if (layout.quit_box.contains(x, y)) {
        s.quit = true;
    }
    if (layout.check_box.contains(x, y)) {
        s.invert_y = s.invert_y == 1 ? -1 : 1;
    }
    if (layout.resume_box.contains(x, y)) {
        s.menu_open = 0;
    }
}

}  // namespace

void handle_event(viewer_state& s, const display_metrics& m, const ALLEGRO_EVENT& event) {
    switch (event.type) {
        case ALLEGRO_EVENT_TIMER:
            run_tick(s);
            break;
        case ALLEGRO_EVENT_DISPLAY_CLOSE:
            break;  // the run ends only through Alt+F4 or the menu's Quit box
        case ALLEGRO_EVENT_MOUSE_AXES:
        case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
            pointer_moved(s, event.mouse);
            break;
        case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
            mouse_pressed(s, m);
            break;
        case ALLEGRO_EVENT_KEY_DOWN:
            key_down(s, event.keyboard.keycode);
            break;
        case ALLEGRO_EVENT_KEY_UP:
            set_held(s, event.keyboard.keycode, false);
            break;
        default:
            break;  // auto-repeat, button release, leave, the re-centring warp, ...
    }
}
