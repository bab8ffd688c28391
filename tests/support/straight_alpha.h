// What a pixel loaded with ALLEGRO_NO_PREMULTIPLIED_ALPHA is against libtiff's own, which is
// premultiplied: for the loader's tests and its fuzzing alike.
#pragma once

#include <cstdint>

namespace straight_alpha {

// Whether straight is libtiff's premultiplied pixel with the premultiplying undone: the same
// alpha, no colour at alpha 0, and each colour premultiplying back, rounded, to libtiff's
// exactly; a colour above its alpha (stored as associated alpha but never multiplied) is as
// bright as it goes.
inline bool undoes_premultiplying(uint32_t straight, uint32_t premultiplied) {
    const uint32_t a = premultiplied >> 24;
    if (straight >> 24 != a) {
        return false;
    }
    if (a == 0) {
        return straight == 0;
    }
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (straight >> shift) & 0xff;
        const uint32_t p = (premultiplied >> shift) & 0xff;
        if (p > a ? c != 255 : (c * a + 127) / 255 != p) {
            return false;
        }
    }
    return true;
}

}  // namespace straight_alpha
