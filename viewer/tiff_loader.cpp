#include "tiff_loader.h"

#include <tiffio.h>

#include <algorithm>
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
// bytes. The decoded pixels go into the bitmap, which the side limit bounds instead.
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

// Bytes of RGBA locked, and where need be decoded, at a time: small beside a large image, yet
// a whole row of ordinary tiles at the widest side.
constexpr uint64_t band_bytes = 16 * 1024 * 1024;

// Rows per band. libtiff decodes whole strips and tiles, so a band holds whole ones where they
// fit; one that has to cut them cuts at a multiple of 16 rows, whole blocks of any YCbCr
// subsampling.
uint32_t rows_per_band(TIFF* tif, uint32_t width, uint32_t height) {
    const uint64_t fit = band_bytes / (uint64_t{width} * sizeof(uint32_t));
    uint32_t unit = 0;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint64_t rows = unit <= fit ? fit / unit * unit : fit >= 16 ? fit / 16 * 16 : 1;
    return static_cast<uint32_t>(std::min<uint64_t>(rows, height));
}

// How libtiff turns stored rows into a top-left picture; it never transposes, so the
// column-major orientations count as their row-major namesakes.
struct flips {
    bool vertical;    // the bottom row is stored first
    bool horizontal;  // the right-most pixel is stored first
};

flips flips_to_top_left(uint16_t orientation) {
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
        case ORIENTATION_RIGHTTOP:
            return {false, true};
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_RIGHTBOT:
            return {true, true};
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_LEFTBOT:
            return {true, false};
        default:
            return {false, false};
    }
}

// Packed samples in strips can be read a scanline at a time in file order, which decodes every
// row once whatever the strips' height; libtiff filling a raster from part of a strip decodes
// the strip again from its start, and holds it. Subsampled YCbCr comes in blocks of rows that
// scanlines cannot hold.
bool readable_by_rows(const TIFFRGBAImage& img) {
    if (TIFFIsTiled(img.tif) || !img.isContig) {
        return false;
    }
    if (img.photometric != PHOTOMETRIC_YCBCR) {
        return true;
    }
    uint16_t across = 1;
    uint16_t down = 1;
    TIFFGetFieldDefaulted(img.tif, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    return across == 1 && down == 1;
}

void unpremultiply_all(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = unpremultiply(pixels[i]);
    }
}

struct rgba_image_ender {
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

// Decoding of one band of stored rows [first, first + rows) into the locked region of the
// bitmap rows that show them (the region's row 0 is the band's top row in the picture).
class band_decoder {
  public:
    band_decoder(TIFFRGBAImage& img, bool straight_alpha)
        : img_(img),
          straight_alpha_(straight_alpha),
          flips_(flips_to_top_left(img.orientation)),
          by_rows_(readable_by_rows(img)) {}

    bool stored_bottom_up() const { return flips_.vertical; }

    bool decode(uint32_t first, uint32_t rows, const ALLEGRO_LOCKED_REGION& region) {
        return by_rows_ ? decode_rows(first, rows, region) : decode_band(first, rows, region);
    }

  private:
    static uint32_t* region_row(const ALLEGRO_LOCKED_REGION& region, uint32_t y) {
        // The pitch may be negative (bottom-up video bitmaps) and wider than a row.
        return reinterpret_cast<uint32_t*>(static_cast<char*>(region.data) +
                                           static_cast<ptrdiff_t>(y) * region.pitch);
    }

    // Each scanline through the image's own conversion to RGBA, straight into its row.
    bool decode_rows(uint32_t first, uint32_t rows, const ALLEGRO_LOCKED_REGION& region) {
        const uint32_t width = img_.width;
        if (!line_) {
            const tmsize_t size = TIFFScanlineSize(img_.tif);
            if (size <= 0) {
                return false;
            }
            line_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
            if (!line_) {
                return false;
            }
        }
        for (uint32_t i = 0; i < rows; ++i) {
            if (TIFFReadScanline(img_.tif, line_.get(), first + i, 0) != 1) {
                return false;
            }
            const uint32_t y = flips_.vertical ? rows - 1 - i : i;
            uint32_t* out = region_row(region, y);
            img_.put.contig(&img_, out, 0, y, width, 1, 0, 0, line_.get());
            if (flips_.horizontal) {
                std::reverse(out, out + width);
            }
            if (straight_alpha_) {
                unpremultiply_all(out, width);
            }
        }
        return true;
    }

    // Strips and tiles as libtiff reads them for a raster, which it fills top row first when
    // asked for the top-left orientation.
    bool decode_band(uint32_t first, uint32_t rows, const ALLEGRO_LOCKED_REGION& region) {
        const uint32_t width = img_.width;
        const size_t pixels = size_t{width} * rows;
        if (!band_) {
            band_.reset(new (std::nothrow) uint32_t[pixels]);
            if (!band_) {
                return false;
            }
        }
        img_.req_orientation = ORIENTATION_TOPLEFT;
        img_.row_offset = static_cast<int>(first);
        img_.col_offset = 0;
        if (TIFFRGBAImageGet(&img_, band_.get(), width, rows) != 1) {
            return false;
        }
        if (straight_alpha_) {
            unpremultiply_all(band_.get(), pixels);
        }
        for (uint32_t y = 0; y < rows; ++y) {
            std::memcpy(region_row(region, y), band_.get() + size_t{y} * width,
                        size_t{width} * sizeof(uint32_t));
        }
        return true;
    }

    TIFFRGBAImage& img_;
    const bool straight_alpha_;
    const flips flips_;
    const bool by_rows_;
    std::unique_ptr<unsigned char[]> line_;
    std::unique_ptr<uint32_t[]> band_;  // sized by the first band, the largest
};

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
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif.get(), 1, message)) {
        return nullptr;
    }
    const std::unique_ptr<TIFFRGBAImage, rgba_image_ender> ender(&img);

    // libtiff packs R in the low byte and A in the high byte of a native 32-bit word, which is
    // exactly Allegro's ABGR_8888 on either byte order: a bitmap of that format locks without a
    // converted copy. The caller's new-bitmap format is theirs again at once.
    const int caller_format = al_get_new_bitmap_format();
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888);
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(static_cast<int>(width), static_cast<int>(height));
    al_set_new_bitmap_format(caller_format);
    if (!bitmap) {
        return nullptr;
    }

    // A band at a time, locked only while it is written, so that beside the bitmap no more than
    // a band of pixels is ever held.
    band_decoder decoder(img, (flags & ALLEGRO_NO_PREMULTIPLIED_ALPHA) != 0);
    const uint32_t band = rows_per_band(tif.get(), width, height);
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t rows = std::min(band, height - first);
        const uint32_t top = decoder.stored_bottom_up() ? height - first - rows : first;
        ALLEGRO_LOCKED_REGION* region = al_lock_bitmap_region(
            bitmap, 0, static_cast<int>(top), static_cast<int>(width), static_cast<int>(rows),
            ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY);
        const bool ok = region && decoder.decode(first, rows, *region);
        if (region) {
            al_unlock_bitmap(bitmap);
        }
        if (!ok) {
            al_destroy_bitmap(bitmap);
            return nullptr;
        }
    }
    return bitmap;
}

bool register_tiff_loader() {
    const bool tif = al_register_bitmap_loader(".tif", load_tiff_bitmap);
    const bool tiff = al_register_bitmap_loader(".tiff", load_tiff_bitmap);
    return tif && tiff;
}
