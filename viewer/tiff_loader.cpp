#include "tiff_loader.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Side limit when no display is current: memory bitmaps have no limit of their own, so this only
// keeps a corrupt header from asking for gigabytes.
constexpr int max_side_without_display = 16384;

// Largest single buffer libtiff may allocate for its own use (strips, tiles, tag arrays), in
// bytes. The RGBA raster is ours and is bounded by the side limit instead.
constexpr tmsize_t max_libtiff_alloc = 256 * 1024 * 1024;

int quiet_handler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: libtiff then calls no global handler
}

struct tiff_closer {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

TIFF* open_quietly(const char* filename) {
    // Some libtiff paths still report through the global handlers, whose default prints.
    TIFFSetErrorHandler(nullptr);
    TIFFSetErrorHandlerExt(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFSetWarningHandlerExt(nullptr);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_libtiff_alloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet_handler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet_handler, nullptr);
    TIFF* tif = TIFFOpenExt(filename, "r", options);
    TIFFOpenOptionsFree(options);
    return tif;
}

int max_bitmap_side() {
    ALLEGRO_DISPLAY* display = al_get_current_display();
    int side = display ? al_get_display_option(display, ALLEGRO_MAX_BITMAP_SIZE) : 0;
    return side > 0 ? side : max_side_without_display;
}

// libtiff always hands out premultiplied colour; the flag asks for the file's own values back.
uint32_t unpremultiply(uint32_t abgr) {
    const uint32_t a = abgr >> 24;
    if (a == 0 || a == 255) {
        return a == 0 ? 0 : abgr;
    }
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (((abgr >> shift) & 0xff) * 255 + a / 2) / a;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

}  // namespace

ALLEGRO_BITMAP* load_tiff_bitmap(const char* filename, int flags) {
    std::unique_ptr<TIFF, tiff_closer> tif(open_quietly(filename));
    char message[1024];
    if (!tif || !TIFFRGBAImageOK(tif.get(), message)) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    const uint32_t max_side = static_cast<uint32_t>(max_bitmap_side());
    if (width == 0 || height == 0 || width > max_side || height > max_side) {
        return nullptr;
    }
    // Two 32-bit sides always multiply within 64 bits; the raster's bytes must also fit size_t.
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels > SIZE_MAX / sizeof(uint32_t)) {
        return nullptr;
    }
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[pixels]);
    if (!raster || TIFFReadRGBAImageOriented(tif.get(), width, height, raster.get(),
                                             ORIENTATION_TOPLEFT, 1) != 1) {
        return nullptr;
    }
    if (flags & ALLEGRO_NO_PREMULTIPLIED_ALPHA) {
        for (uint64_t i = 0; i < pixels; ++i) {
            raster[i] = unpremultiply(raster[i]);
        }
    }

    ALLEGRO_BITMAP* bitmap = al_create_bitmap(static_cast<int>(width), static_cast<int>(height));
    if (!bitmap) {
        return nullptr;
    }
    // libtiff packs R in the low byte and A in the high byte of a native 32-bit word, which is
    // exactly Allegro's ABGR_8888 on either byte order.
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    const size_t row_bytes = size_t{width} * sizeof(uint32_t);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch may be negative (bottom-up video bitmaps) and wider than a row.
        char* row = static_cast<char*>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        std::memcpy(row, raster.get() + size_t{y} * width, row_bytes);
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}

bool register_tiff_loader() {
    const bool tif = al_register_bitmap_loader(".tif", load_tiff_bitmap);
    const bool tiff = al_register_bitmap_loader(".tiff", load_tiff_bitmap);
    return tif && tiff;
}
