// Start-up and shutdown of the library services and the run's resources.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_opengl.h>

#include <optional>

#include "viewer_state.h"

// Library handles held for the whole run.
struct viewer_resources {
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_TIMER* tick_timer = nullptr;  // 1/120 s, the only timer
    ALLEGRO_EVENT_QUEUE* event_queue = nullptr;
    ALLEGRO_DISPLAY_MODE display_mode{};  // after start-up: the chosen mode
    // Never destroyed by the viewer: terrain_texture belongs to it.
    ALLEGRO_BITMAP* terrain_bitmap = nullptr;
    GLuint terrain_texture = 0;
    ALLEGRO_FONT* font = nullptr;
};

enum class startup_failure {
    allegro,
    keyboard,
    mouse,
    timer,
    display,
    terrain_image,
    font,
    primitives,
    event_queue,
};

// What each failure prints, whether it then waits for a character, what it destroys
// (the display before the timer) and the exit status.
struct failure_row {
    startup_failure failure;
    const char* message;
    bool waits;
    bool destroys_display;
    bool destroys_timer;
    int status;
};

const failure_row& failure_row_for(startup_failure failure);

// Runs every start-up step in order; on the first failure returns it and stops.
std::optional<startup_failure> start_up(viewer_resources& res, display_metrics& m);

// Writes the row's message in one write, waits if the row says so, destroys what it lists
// and returns the exit status.
int report_startup_failure(startup_failure failure, viewer_resources& res);

// Timer, display, event queue, in that order.
void shut_down(viewer_resources& res);
