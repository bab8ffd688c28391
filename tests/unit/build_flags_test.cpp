// Results that a compiler's habits would change if the noise and viewer targets did not pin
// their floating-point code generation themselves: a multiply and add fused into one rounding
// (FMA targets, contraction on), neighbouring float roundings merged away by a vectoriser, or
// x87 registers that keep extra precision across a float store. The whole project builds again
// with such flags in CI; every value here is the one the plain SSE2 build gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "events.h"
#include "held_object.h"
#include "input.h"
#include "noise/gradient_noise.h"
#include "tick.h"

namespace {

float float_from_bits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t bits_of(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::uint64_t bits_of(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The viewer as a user drives it: the menu closed with Escape, then pointer motion, ticks and
// presses through the event handler.
class Playing : public testing::Test {
  protected:
    void SetUp() override { send(key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE)); }
    void send(const ALLEGRO_EVENT& e) { handle_event(s, m, e); }
    void move(int dx, int dy) { send(mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 0, 0, dx, dy)); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            send(event_of(ALLEGRO_EVENT_TIMER));
        }
    }
    void press() { send(event_of(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN)); }

    viewer_state s;
    display_metrics m = derive_display_metrics(1920, 1080);
};

// The launch multiplies the aim vectors by 1.4, 0.8 and 0.1 and adds; fused, the sums round
// once instead of twice.
TEST_F(Playing, BallLeavesFromTheSamePoint) {
    move(-52, 34);
    ticks(1);
    press();
    ticks(9);

    EXPECT_EQ(bits_of(s.ball_pos.x), bits_of(-0.345915914f)) << s.ball_pos.x;
}

// The spread's sum is rounded to float before it decays; x87 keeps it in a wider register.
TEST_F(Playing, CrosshairSpreadsByTheSameAmount) {
    move(-60, -28);
    ticks(1);

    EXPECT_EQ(bits_of(s.crosshair_spread), 0x3e131a7au) << s.crosshair_spread;
}

// The sway vector is single precision and its quotients double; x87 blurs the two.
TEST(Sway, PointsTheSameWayUnderAnyFlags) {
    const sway_direction d = compute_sway_direction(1562, 134);
    EXPECT_EQ(bits_of(d.x), 0xbf7bc36f676b2ec7u) << d.x;
}

// Each 3D step rounds to float; at -O3 GCC's straight-line vectoriser keeps some of those
// values in double and the result comes out one unit in the last place off.
TEST(Noise3d, KeepsEveryFloatRoundingAtFullOptimisation) {
    const float y = float_from_bits(0x419f3333);  // 19.9
    const float z = float_from_bits(0xc0488d61);  // -3.13362908
    EXPECT_EQ(bits_of(noise_3d(-256.0f, y, z, 179)), 0xbe6396fbu);
}

}  // namespace
