#include "startup.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display_lost.h"
#include "display_mode.h"
#include "tiff_loader.h"

namespace {

constexpr failure_row failure_rows[] = {
    {startup_failure::allegro, "failed to initialize allegro!\n", true, false, false, -1},
    {startup_failure::keyboard, "failed to initialize the keyboard!\n", true, false, false, -1},
    {startup_failure::mouse, "failed to initialize the mouse!\n", true, false, false, -1},
    {startup_failure::timer, "failed to create timer!\n", true, false, false, -1},
    {startup_failure::display, "failed to create display!\n", true, false, true, -1},
    // The display stays up: its texture would go with it, and the run ends here anyway.
    {startup_failure::terrain_image, "Can't load terrain image\n", false, false, false, 1},
    // Every text needs the font, so a missing one ends the run before the first frame.
    {startup_failure::font, "failed to load font!\n", true, true, true, -1},
    {startup_failure::primitives, "failed to initialize primitives!\n", true, true, true, -1},
    {startup_failure::event_queue, "failed to create event_queue!\n", false, true, true, -1},
};

// Reads the modes while the new-display flags are still the library's defaults.
void choose_mode(ALLEGRO_DISPLAY_MODE& mode) {
    const int chosen = choose_display_mode(al_get_num_display_modes(), [&mode](int i) {
        al_get_display_mode(i, &mode);
        return mode.width * mode.height;
    });
    al_get_display_mode(chosen, &mode);
}

// Data files are opened relative to the executable's directory; without a path the
// directory the process started in stays current.
void enter_resources_directory() {
    ALLEGRO_PATH* path = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (path == nullptr) {
        return;
    }
    al_change_directory(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP));
    al_destroy_path(path);
}

}  // namespace

const failure_row& failure_row_for(startup_failure failure) {
    for (const failure_row& row : failure_rows) {
        if (row.failure == failure) {
            return row;
        }
    }
    std::abort();  // every enumerator has a row
}

std::optional<startup_failure> start_up(viewer_resources& res, display_metrics& m) {
    // Before the library opens its X connections, so that losing any of them ends the run.
    install_display_lost_handler();
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        return startup_failure::allegro;
    }
    al_init_image_addon();
    register_tiff_loader();
    if (!al_install_keyboard()) {
        return startup_failure::keyboard;
    }
    if (!al_install_mouse()) {
        return startup_failure::mouse;
    }
    res.tick_timer = al_create_timer(1.0 / 120);
    if (res.tick_timer == nullptr) {
        return startup_failure::timer;
    }

    choose_mode(res.display_mode);
    al_set_new_display_flags(ALLEGRO_FULLSCREEN | ALLEGRO_OPENGL);
    // The 3D passes depend on the depth test; some servers offer no depth buffer unasked.
    al_set_new_display_option(ALLEGRO_DEPTH_SIZE, 24, ALLEGRO_SUGGEST);
    res.display = al_create_display(res.display_mode.width, res.display_mode.height);
    if (res.display == nullptr) {
        return startup_failure::display;
    }
    al_hide_mouse_cursor(res.display);
    m = derive_display_metrics(al_get_display_width(res.display),
                               al_get_display_height(res.display));

    enter_resources_directory();
    // A video bitmap now that the display is current, so it has its own texture.
    res.terrain_bitmap = al_load_bitmap("noise.tif");
    if (res.terrain_bitmap == nullptr) {
        return startup_failure::terrain_image;
    }
    res.terrain_texture = al_get_opengl_texture(res.terrain_bitmap);

    if (!al_init_primitives_addon()) {
        return startup_failure::primitives;
    }
    al_init_font_addon();
    al_init_ttf_addon();
    // Truncated, not rounded: 1080 gives 24, 768 gives 17.
    res.font = al_load_ttf_font("VeraMono.ttf", static_cast<int>(m.text_top_y), 0);
    if (res.font == nullptr) {
        return startup_failure::font;
    }

    al_set_target_bitmap(al_get_backbuffer(res.display));
    res.event_queue = al_create_event_queue();
    if (res.event_queue == nullptr) {
        return startup_failure::event_queue;
    }
    al_register_event_source(res.event_queue, al_get_display_event_source(res.display));
    al_register_event_source(res.event_queue, al_get_timer_event_source(res.tick_timer));
    al_register_event_source(res.event_queue, al_get_keyboard_event_source());
    al_register_event_source(res.event_queue, al_get_mouse_event_source());

    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_flip_display();
    al_start_timer(res.tick_timer);
    return std::nullopt;
}

int report_startup_failure(startup_failure failure, viewer_resources& res) {
    const failure_row& row = failure_row_for(failure);
    // One write of exactly the message's bytes, so the line cannot be torn.
    const ssize_t written = write(STDERR_FILENO, row.message, std::strlen(row.message));
    (void)written;  // nothing more can be reported if stderr itself fails
    if (row.waits) {
        char c;
        while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
        }
    }
    if (row.destroys_display && res.display != nullptr) {
        al_destroy_display(res.display);
        res.display = nullptr;
    }
    if (row.destroys_timer && res.tick_timer != nullptr) {
        al_destroy_timer(res.tick_timer);
        res.tick_timer = nullptr;
    }
    return row.status;
}

void shut_down(viewer_resources& res) {
    // The timer first, so no tick is posted to a queue that is going away.
    al_destroy_timer(res.tick_timer);
    al_destroy_display(res.display);
    al_destroy_event_queue(res.event_queue);
}
