// A loaded bitmap against libtiff's own whole-image read, which is premultiplied: pixel for
// pixel, or, loaded with ALLEGRO_NO_PREMULTIPLIED_ALPHA, with the premultiplying undone. For the
// loader's tests and its fuzzing alike.
#pragma once

#include <allegro5/allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The first pixel where the bitmap is not the raster (straight: not the raster's pixels with
// their premultiplying undone), or an empty string.
inline std::string first_difference(ALLEGRO_BITMAP* bitmap, const std::vector<uint32_t>& raster,
                                    bool straight) {
    const int width = al_get_bitmap_width(bitmap);
    const int height = al_get_bitmap_height(bitmap);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    if (!region) {
        return "bitmap not lockable";
    }
    std::string found;
    for (int y = 0; y < height && found.empty(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(region->data) +
                                                            ptrdiff_t{y} * region->pitch);
        const uint32_t* expected = raster.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            if (straight ? !undoes_premultiplying(row[x], expected[x]) : row[x] != expected[x]) {
                found = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + std::to_string(row[x]) + " for " + std::to_string(expected[x]);
                break;
            }
        }
    }
    al_unlock_bitmap(bitmap);
    return found;
}

}  // namespace straight_alpha
