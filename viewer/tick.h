// One simulation step of 1/120 s. A plain function of the state: no Allegro or OpenGL call.
#pragma once

#include "viewer_state.h"

void run_tick(viewer_state& s);
