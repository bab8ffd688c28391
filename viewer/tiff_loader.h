// A TIFF loader for the image addon, on libtiff: the platform's addon has none.
#pragma once

#include <allegro5/allegro.h>

// Decodes the first image of a TIFF file into an ABGR_8888 bitmap made under the current new-bitmap
// flags (a video bitmap while a display is current), or returns null for a missing, truncated,
// corrupt or absurdly large file. The pixels are those of libtiff's own whole-image read
// (TIFFReadRGBAImageOriented, top-left, stopping at the first error), which it makes with the same
// reads, each strip or tile once, written straight into the bitmap: beside the bitmap it holds
// libtiff's one read buffer and, locked at a time, at most 16 MiB of the bitmap or a tile that the
// image's right edge cuts off. The caller's new-bitmap format and flags are as they were on return.
// Alpha is premultiplied unless flags hold ALLEGRO_NO_PREMULTIPLIED_ALPHA. Writes nothing to stderr
// or stdout.
ALLEGRO_BITMAP* load_tiff_bitmap(const char* filename, int flags);

// Registers load_tiff_bitmap for ".tif" and ".tiff" (matched in any case); call after
// al_init_image_addon. True when both registrations succeed.
bool register_tiff_loader();
