// Event handling: a plain function of the state and one event, so it runs without a display.
#pragma once

#include <allegro5/allegro.h>

#include "viewer_state.h"

// Dispatches one event: a timer event runs a tick; pointer, press and key events update the
// state as the pause menu and the keyboard table say; everything else is ignored.
void handle_event(viewer_state& s, const display_metrics& m, const ALLEGRO_EVENT& event);
