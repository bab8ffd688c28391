// Terrain viewer: a first-person flight over seeded noise terrain, on Allegro 5 and OpenGL.
//
// main is start-up, the event loop and shutdown; the simulation lives in the tick and the
// event handler, the picture in the frame's passes.
#include <allegro5/allegro.h>

#include "frame.h"
#include "input.h"
#include "startup.h"
#include "terrain.h"
#include "viewer_state.h"

int main() {
    viewer_state s;
    display_metrics m;
    viewer_resources res;
    if (auto failure = start_up(res, m)) {
        return report_startup_failure(*failure, res);
    }
    s.tick_count = 0;

    // Every tick runs; frames are drawn only when the queue is empty, so a slow frame
    // skips pictures but never simulation steps.
    terrain_grid grid;
    ALLEGRO_EVENT event;
    while (!s.quit) {
        al_wait_for_event(res.event_queue, &event);
        handle_event(s, m, event);
        if (s.redraw && al_is_event_queue_empty(res.event_queue)) {
            draw_frame(s, m, res, grid);
        }
    }

    shut_down(res);
    return 0;
}
