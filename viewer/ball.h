// The thrown ball: launch and flight, run by the tick after the camera has moved.
#pragma once

#include "viewer_state.h"

// The press-to-launch delay: the ball leaves on the tick at which the count becomes this.
constexpr std::int32_t launch_tick = 9;

// Places the ball ahead of the eye from this tick's camera_pos and the previous
// tick's aim frame and camera_prev_pos.
void launch_ball(viewer_state& s);

// Quadratic drag, then the move, then gravity; runs on every tick. A ball at rest stays
// where it is and only gains the gravity step.
void ball_flight_step(viewer_state& s);
