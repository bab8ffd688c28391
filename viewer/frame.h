// One complete picture: terrain and ball, the held object, the overlay, then the flip.
#pragma once

#include "startup.h"
#include "terrain.h"
#include "viewer_state.h"

// grid is working space for this frame only; the terrain is regenerated into it.
void draw_frame(viewer_state& s, const display_metrics& m, const viewer_resources& res,
                terrain_grid& grid);
