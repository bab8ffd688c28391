// One simulation step of 1/120 s. A plain function of the state: no Allegro or OpenGL call.
#pragma once

#include "viewer_state.h"

// Counts, turns, moves, runs the ball, then recomputes the view and aim vectors and the
// crosshair spread and keeps this tick's values as the previous ones.
void run_tick(viewer_state& s);

// The camera's speed in world units per second for the keys and modes held now: the diagonal
// factor for an even number of movement keys, then Alt, left Ctrl and slow mode, rounded to
// float after each factor.
float movement_speed(const viewer_state& s);
