/*
 * Drives handle_event through a fixture holding a fresh viewer_state and display metrics for 1920
 * x 1080. The tests cover held-key flags, toggles, the P reset, Alt+F4, ignored events, pointer
 * motion, the timer tick and menu hit tests. They rely on the state's defaults: menu_open is 1 and
 * ticks_since_click is 3.
 */
#include "input.h"

#include <gtest/gtest.h>

#include "events.h"
#include "menu_layout.h"

namespace {

class EventHandling : public testing::Test {
  protected:
    // Only the state and the metrics reach handle_event; layout serves the tests alone, so they
    // assume its hit boxes match compute_menu_layout for the same size.
    void send(const ALLEGRO_EVENT& e) { handle_event(s, m, e); }
    void key_down(int keycode) { send(key_event(ALLEGRO_EVENT_KEY_DOWN, keycode)); }
    void key_up(int keycode) { send(key_event(ALLEGRO_EVENT_KEY_UP, keycode)); }
    // Moves the pointer, then presses a button somewhere else: the press's own
    // coordinates must not matter.
    void press_at(double x, double y) {
        s.mouse_x = static_cast<float>(x);
        s.mouse_y = static_cast<float>(y);
        send(mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 3, 3, 0, 0));
    }

    viewer_state s;
    display_metrics m = derive_display_metrics(1920, 1080);
    menu_layout layout = compute_menu_layout(1920, 1080);
};

// Pointers to members let one loop check that each key sets only its own flag, that KEY_CHAR
// leaves it set, and that its key-up clears it.
TEST_F(EventHandling, HeldKeysFollowDownAndUpOfTheirOwnKeyOnly) {
    struct {
        int keycode;
        bool viewer_state::*flag;
    } const keys[] = {
        {ALLEGRO_KEY_W, &viewer_state::key_w_held},
        {ALLEGRO_KEY_S, &viewer_state::key_s_held},
        {ALLEGRO_KEY_A, &viewer_state::key_a_held},
        {ALLEGRO_KEY_D, &viewer_state::key_d_held},
        {ALLEGRO_KEY_LCTRL, &viewer_state::key_lctrl_held},
        {ALLEGRO_KEY_ALT, &viewer_state::key_alt_held},
    };
    for (const auto& k : keys) {
        key_down(k.keycode);
        for (const auto& other : keys) {
            EXPECT_EQ(s.*other.flag, &other == &k) << k.keycode << " held, " << other.keycode;
        }
        send(key_event(ALLEGRO_EVENT_KEY_CHAR, k.keycode));  // auto-repeat changes nothing
        EXPECT_TRUE(s.*k.flag);
        key_up(k.keycode);
        EXPECT_FALSE(s.*k.flag);
    }
    // The right-hand modifiers do nothing.
    key_down(ALLEGRO_KEY_RCTRL);
    key_down(ALLEGRO_KEY_ALTGR);
    EXPECT_FALSE(s.key_lctrl_held);
    EXPECT_FALSE(s.key_alt_held);
}

// F and R flip wireframe and slow_mode on key-down only; Escape flips menu_open and leaves held
// movement keys held.
TEST_F(EventHandling, TogglesFlipOnKeyDownOnlyAndWorkWithTheMenuOpen) {
    ASSERT_EQ(s.menu_open, 1);
    key_down(ALLEGRO_KEY_F);
    key_down(ALLEGRO_KEY_R);
    EXPECT_TRUE(s.wireframe);
    EXPECT_EQ(s.slow_mode, 1);
    key_up(ALLEGRO_KEY_F);
    key_up(ALLEGRO_KEY_R);
    EXPECT_TRUE(s.wireframe);
    EXPECT_EQ(s.slow_mode, 1);
    key_down(ALLEGRO_KEY_F);
    key_down(ALLEGRO_KEY_R);
    EXPECT_FALSE(s.wireframe);
    EXPECT_EQ(s.slow_mode, 0);

    key_down(ALLEGRO_KEY_W);
    key_down(ALLEGRO_KEY_ESCAPE);
    EXPECT_EQ(s.menu_open, 0);
    key_down(ALLEGRO_KEY_ESCAPE);
    EXPECT_EQ(s.menu_open, 1);
    EXPECT_TRUE(s.key_w_held);
}

// P moves the camera to (0, 0, 9), yaw 100 and pitch 0, but keeps the previous position, previous
// yaw and look-at point.
TEST_F(EventHandling, KeyPResetsOnlyPositionAndAngles) {
    s.camera_pos = {3.0f, -4.0f, 2.0f};
    s.camera_prev_pos = {3.0f, -4.0f, 2.0f};
    s.yaw = 250.0;
    s.pitch = -30.0;
    s.prev_yaw = 250.0;
    s.look_at_point = {1.0f, 2.0f, 3.0f};
    key_down(ALLEGRO_KEY_P);
    EXPECT_EQ(s.camera_pos.x, 0.0f);
    EXPECT_EQ(s.camera_pos.y, 0.0f);
    EXPECT_EQ(s.camera_pos.z, 9.0f);
    EXPECT_EQ(s.yaw, 100.0);
    EXPECT_EQ(s.pitch, 0.0);
    // The next tick measures the jump from these.
    EXPECT_EQ(s.camera_prev_pos.x, 3.0f);
    EXPECT_EQ(s.prev_yaw, 250.0);
    EXPECT_EQ(s.look_at_point.x, 1.0f);
}

// F4 quits only when key_alt_held was already set by left Alt; AltGr sets nothing.
TEST_F(EventHandling, AltF4QuitsOnlyWithLeftAltAlreadyHeld) {
    key_down(ALLEGRO_KEY_F4);
    EXPECT_FALSE(s.quit);
    key_down(ALLEGRO_KEY_ALTGR);
    key_down(ALLEGRO_KEY_F4);
    EXPECT_FALSE(s.quit);
    key_down(ALLEGRO_KEY_ALT);
    key_down(ALLEGRO_KEY_F4);
    EXPECT_TRUE(s.quit);
}

// These events carry position 100 and deltas 40, yet the position stays 5 and nothing is summed,
// so all four types are ignored.
TEST_F(EventHandling, DisplayCloseAndOtherEventsChangeNothing) {
    s.mouse_x = 5.0f;
    for (unsigned type :
         {unsigned{ALLEGRO_EVENT_DISPLAY_CLOSE}, unsigned{ALLEGRO_EVENT_MOUSE_BUTTON_UP},
          unsigned{ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY}, unsigned{ALLEGRO_EVENT_MOUSE_WARPED}}) {
        send(mouse_event(type, 100, 100, 40, 40));
    }
    EXPECT_FALSE(s.quit);
    EXPECT_EQ(s.mouse_x, 5.0f);
    EXPECT_EQ(s.mouse_dx_accum, 0.0f);
    EXPECT_EQ(s.menu_open, 1);
}

// The position follows the latest axes or enter event, while deltas add up: 3 + 5 = 8 and -2 + 2 =
// 0.
TEST_F(EventHandling, PointerEventsRecordPositionAndSumMotion) {
    send(mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 10, 20, 3, -2));
    send(mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 15, 22, 5, 2));
    send(mouse_event(ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, 30, 40, 0, 0));
    EXPECT_EQ(s.mouse_x, 30.0f);
    EXPECT_EQ(s.mouse_y, 40.0f);
    EXPECT_EQ(s.mouse_dx_accum, 8.0f);
    EXPECT_EQ(s.mouse_dy_accum, 0.0f);
}

// One tick moves tick_count from 0 to 1 and ticks_since_click from the default 3 to 4, asks for a
// redraw and consumes the summed motion.
TEST_F(EventHandling, TimerEventRunsOneTick) {
    s.mouse_dx_accum = 7.0f;
    s.redraw = false;
    send(event_of(ALLEGRO_EVENT_TIMER));
    EXPECT_EQ(s.tick_count, 1);
    EXPECT_EQ(s.ticks_since_click, 4);
    EXPECT_TRUE(s.redraw);
    EXPECT_EQ(s.mouse_dx_accum, 0.0f);
}

// With the menu closed a press resets ticks_since_click to 0, even over the Quit box.
TEST_F(EventHandling, PressWithMenuClosedStartsOrRestartsAThrow) {
    s.menu_open = 0;
    s.ticks_since_click = 5;
    press_at(layout.quit_box.left, layout.quit_box.top);
    EXPECT_EQ(s.ticks_since_click, 0);
    EXPECT_FALSE(s.quit);  // the menu's boxes do not react while it is closed
}

// The edges are inclusive: 672 and 1248 both hit, 659 is the first whole row at or below 658.8,
// and 745 is the last one above 745.2. A press on the check box flips invert_y to -1, and a press
// on the resume box closes the menu.
TEST_F(EventHandling, MenuHitTestsIncludeTheirEdges) {
    // Whole pixels, as the library reports them. At 1920 x 1080 the Quit box spans
    // x 672..1248 exactly and y 658.8..745.2; the check box x 1172.4..1237.2, y 561.6..626.4.
    struct {
        const char* where;
        double x, y;
        bool quit;
        int invert_y, menu_open;
    } const cases[] = {
        {"quit left edge", 672, 702, true, 1, 1},
        {"quit right edge", 1248, 702, true, 1, 1},
        {"left of quit", 671, 702, false, 1, 1},
        {"quit top row", 960, 659, true, 1, 1},
        {"above quit", 960, 658, false, 1, 1},
        {"quit bottom row", 960, 745, true, 1, 1},
        {"check box left column", 1173, 594, false, -1, 1},
        {"left of check box in its box", 1172, 594, false, 1, 1},
        {"check box right column", 1237, 594, false, -1, 1},
        {"invert box above check box", 1200, 561, false, 1, 1},
        {"resume top row", 960, 443, false, 1, 0},
        {"above resume", 960, 442, false, 1, 1},
        {"between resume and invert", 960, 540, false, 1, 1},
        {"outside every box", 10, 10, false, 1, 1},
    };
    for (const auto& c : cases) {
        // A fresh state per case keeps one case's toggles from leaking into the next.
        s = viewer_state{};
        press_at(c.x, c.y);
        EXPECT_EQ(s.quit, c.quit) << c.where;
        EXPECT_EQ(s.invert_y, c.invert_y) << c.where;
        EXPECT_EQ(s.menu_open, c.menu_open) << c.where;
        // The count stays at its default 3.
        EXPECT_EQ(s.ticks_since_click, 3) << c.where << ": a press on the menu never throws";
    }
}

TEST_F(EventHandling, TwoPressesOnTheCheckBoxRestoreTheSign) {
    // Adding 10 keeps the press well inside the 64.8-pixel square at this size.
    const double x = layout.check_box.left + 10;
    const double y = layout.check_box.top + 10;
    press_at(x, y);
    EXPECT_EQ(s.invert_y, -1);
    press_at(x, y);
    EXPECT_EQ(s.invert_y, 1);
}

}  // namespace
