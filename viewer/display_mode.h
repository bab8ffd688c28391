// The choice of the full-screen mode from the library's mode list.
#pragma once

#include <functional>

// Reads the areas of modes 0..n-2 (never the last mode) through area_of and returns the last
// index at which the area rises over the mode just before it, or 0 if it never does.
int choose_display_mode(int mode_count, const std::function<int(int)>& area_of);
