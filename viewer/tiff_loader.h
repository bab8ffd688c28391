// A TIFF loader for the image addon, on libtiff: the platform's addon has none.
#pragma once

#include <allegro5/allegro.h>

// Decodes a TIFF file into a bitmap made under the current new-bitmap flags, or returns
// null for a missing, truncated, corrupt or absurdly large file. Writes nothing to stderr.
ALLEGRO_BITMAP* load_tiff_bitmap(const char* filename, int flags);

// Registers load_tiff_bitmap for ".tif" and ".tiff"; call after al_init_image_addon.
bool register_tiff_loader();
