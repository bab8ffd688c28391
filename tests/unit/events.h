// Allegro events as the event handler receives them, built field by field for the tests.
#pragma once

#include <allegro5/allegro.h>

inline ALLEGRO_EVENT event_of(unsigned type) {
    ALLEGRO_EVENT e{};
    e.type = type;
    return e;
}

inline ALLEGRO_EVENT key_event(unsigned type, int keycode) {
    ALLEGRO_EVENT e = event_of(type);
    e.keyboard.keycode = keycode;
    return e;
}

inline ALLEGRO_EVENT mouse_event(unsigned type, int x, int y, int dx, int dy) {
    ALLEGRO_EVENT e = event_of(type);
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.dx = dx;
    e.mouse.dy = dy;
    return e;
}
