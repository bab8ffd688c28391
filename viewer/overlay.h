// The 2D overlay: crosshair and status line with the menu closed, the pause menu with it open.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "viewer_state.h"

void draw_overlay(const viewer_state& s, const display_metrics& m, ALLEGRO_DISPLAY* display,
                  const ALLEGRO_FONT* font);
