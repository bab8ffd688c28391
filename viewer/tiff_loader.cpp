#include "tiff_loader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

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

// Bytes of RGBA locked at a time: a video bitmap's lock holds a copy of what it covers, so
// this bounds what the load holds beside the bitmap and libtiff's own read buffer.
constexpr uint64_t band_bytes = 16 * 1024 * 1024;

// Takes the pieces that libtiff's whole-image read converts (a strip, or a tile, at a time) and
// writes each straight into the bitmap, flipped to the top-left orientation. Each lock covers
// only what the pieces written under it fill: whole rows of strips or tiles when they fit a
// band, else a run of a piece's rows, or a piece cut off by the image's edge whole.
class bitmap_writer {
  public:
    bitmap_writer(ALLEGRO_BITMAP* bitmap, const TIFFRGBAImage& img, bool straight_alpha)
        : bitmap_(bitmap),
          width_(img.width),
          height_(img.height),
          flips_(flips_to_top_left(img.orientation)),
          straight_alpha_(straight_alpha) {
        TIFF* tif = img.tif;
        const bool tiled = TIFFIsTiled(tif);
        uint32_t unit = 0;
        if (tiled) {
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
        } else {
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
        }
        unit = std::clamp<uint32_t>(unit, 1, height_);
        const uint64_t fit = std::max<uint64_t>(band_bytes / (uint64_t{width_} * 4), 1);
        band_rows_ = unit <= fit ? static_cast<uint32_t>(fit / unit * unit) : 0;
        // Subsampled YCbCr comes in blocks of rows; a run of a piece's rows starts at a block.
        if (img.photometric == PHOTOMETRIC_YCBCR && img.isContig) {
            uint16_t across = 1;
            TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &across, &block_rows_);
            block_rows_ = std::max<uint16_t>(block_rows_, 1);
        }
        block_bytes_ = tiled ? TIFFVTileSize(tif, block_rows_) : TIFFVStripSize(tif, block_rows_);
    }

    bitmap_writer(const bitmap_writer&) = delete;
    bitmap_writer& operator=(const bitmap_writer&) = delete;
    ~bitmap_writer() { unlock(); }

    // True when every piece so far went into the bitmap; unlocks what is still locked.
    bool finish() {
        unlock();
        return !failed_;
    }

    // A piece of stored columns [x, x + w) and rows [y, y + h), whose rows libtiff's conversion
    // steps fromskew columns past. put_rows(cp, skip, rows, toskew) converts its rows [skip,
    // skip + rows), whose data begin source_offset(skip) bytes into the piece's, to cp and on,
    // toskew pixels past each row's end to the next.
    template <typename PutRows>
    void put(uint32_t x, uint32_t y, uint32_t w, uint32_t h, int32_t fromskew, PutRows&& put_rows) {
        // Runs of a piece's rows start where its rows do in the data. The conversions of some
        // layouts step over skipped columns by more or less than those columns' data (16-bit
        // and extra-sample grey, 4 x 4 blocks, bits in tiles of odd widths), and libtiff's read
        // shows the rows they reach: a piece cut off by the image's edge goes whole.
        uint32_t step = h;
        if (band_rows_ == 0 && block_bytes_ > 0 && fromskew == 0) {
            const auto fit = static_cast<uint32_t>(band_bytes / (uint64_t{w} * 4));
            step = std::min(h, std::max<uint32_t>(fit / block_rows_ * block_rows_, block_rows_));
        }
        for (uint32_t skip = 0; skip < h && !failed_; skip += step) {
            const uint32_t rows = std::min(step, h - skip);
            if (!covers(x, y + skip, w, rows) && !lock(x, y + skip, w, rows)) {
                failed_ = true;
                return;
            }
            const int64_t toskew = (flips_.vertical ? -pitch_pixels_ : pitch_pixels_) - int64_t{w};
            if (toskew < INT32_MIN || toskew > INT32_MAX) {
                failed_ = true;
                return;
            }
            put_rows(leftmost(x, w, y + skip), skip, rows, static_cast<int32_t>(toskew));
            if (flips_.horizontal || straight_alpha_) {
                finish_rows(x, w, y + skip, rows);
            }
        }
    }

    tmsize_t source_offset(uint32_t skip) const {
        return static_cast<tmsize_t>(skip / block_rows_) * block_bytes_;
    }

  private:
    // The stored rectangle's place in the picture.
    uint32_t shown_x(uint32_t x, uint32_t w) const {
        return flips_.horizontal ? width_ - x - w : x;
    }
    uint32_t shown_y(uint32_t y, uint32_t h) const { return flips_.vertical ? height_ - y - h : y; }

    // libtiff's conversion writes each row left to right as stored: turned round where the
    // picture shows it mirrored, and its alpha undone where asked.
    void finish_rows(uint32_t x, uint32_t w, uint32_t y, uint32_t h) const {
        for (uint32_t r = y; r < y + h; ++r) {
            uint32_t* row = leftmost(x, w, r);
            if (flips_.horizontal) {
                std::reverse(row, row + w);
            }
            if (straight_alpha_) {
                for (uint32_t i = 0; i < w; ++i) {
                    row[i] = unpremultiply(row[i]);
                }
            }
        }
    }

    bool covers(uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
        return region_ && x >= x_ && x + w <= x_ + w_ && y >= y_ && y + h <= y_ + h_;
    }

    bool lock(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        unlock();
        if (band_rows_ > 0) {
            // Whole rows of strips or tiles, full width: y is where one starts.
            x = 0;
            w = width_;
            h = std::min(band_rows_, height_ - y);
        }
        region_ = al_lock_bitmap_region(bitmap_, static_cast<int>(shown_x(x, w)),
                                        static_cast<int>(shown_y(y, h)), static_cast<int>(w),
                                        static_cast<int>(h), ALLEGRO_PIXEL_FORMAT_ABGR_8888,
                                        ALLEGRO_LOCK_WRITEONLY);
        if (!region_ || region_->pitch % 4 != 0) {
            return false;
        }
        x_ = x;
        y_ = y;
        w_ = w;
        h_ = h;
        pitch_pixels_ = region_->pitch / 4;
        return true;
    }

    void unlock() {
        if (region_) {
            al_unlock_bitmap(bitmap_);
            region_ = nullptr;
        }
    }

    // Where the picture shows the left end of stored columns [x, x + w) of stored row y.
    uint32_t* leftmost(uint32_t x, uint32_t w, uint32_t y) const {
        // The pitch may be negative (bottom-up video bitmaps) and wider than a row.
        const int64_t row = int64_t{shown_y(y, 1)} - shown_y(y_, h_);
        const int64_t column = int64_t{shown_x(x, w)} - shown_x(x_, w_);
        return static_cast<uint32_t*>(region_->data) + row * pitch_pixels_ + column;
    }

    ALLEGRO_BITMAP* const bitmap_;
    const uint32_t width_;
    const uint32_t height_;
    const flips flips_;
    const bool straight_alpha_;
    uint32_t band_rows_ = 0;  // whole strips or tiles per lock; 0: one is taller than a band
    uint16_t block_rows_ = 1;
    tmsize_t block_bytes_ = 0;
    ALLEGRO_LOCKED_REGION* region_ = nullptr;
    uint32_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;  // the stored rectangle locked
    int64_t pitch_pixels_ = 0;
    bool failed_ = false;
};

// The image whose conversion routine ("put") libtiff calls with a piece of a strip or tile it
// has read: first in the struct, so that the pointer libtiff passes leads back here.
struct redirected_image {
    TIFFRGBAImage img;
    bitmap_writer* writer;
    tileContigRoutine contig;
    tileSeparateRoutine separate;
};

redirected_image& redirected(TIFFRGBAImage* img) {
    static_assert(std::is_standard_layout_v<redirected_image>);
    return *reinterpret_cast<redirected_image*>(img);
}

// libtiff's raster pointer goes unused: the writer knows the piece by its place.
void put_contig(TIFFRGBAImage* img, uint32_t*, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                int32_t fromskew, int32_t, unsigned char* pp) {
    redirected_image& self = redirected(img);
    self.writer->put(x, y, w, h, fromskew,
                     [&](uint32_t* cp, uint32_t skip, uint32_t rows, int32_t toskew) {
                         self.contig(img, cp, x, y + skip, w, rows, fromskew, toskew,
                                     pp + self.writer->source_offset(skip));
                     });
}

void put_separate(TIFFRGBAImage* img, uint32_t*, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                  int32_t fromskew, int32_t, unsigned char* r, unsigned char* g, unsigned char* b,
                  unsigned char* a) {
    redirected_image& self = redirected(img);
    self.writer->put(x, y, w, h, fromskew,
                     [&](uint32_t* cp, uint32_t skip, uint32_t rows, int32_t toskew) {
                         const tmsize_t at = self.writer->source_offset(skip);
                         self.separate(img, cp, x, y + skip, w, rows, fromskew, toskew, r + at,
                                       g + at, b + at, a ? a + at : nullptr);
                     });
}

struct rgba_image_ender {
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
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
    redirected_image image{};
    TIFFRGBAImage& img = image.img;
    if (!TIFFRGBAImageBegin(&img, tif.get(), 1, message)) {
        return nullptr;
    }
    const std::unique_ptr<TIFFRGBAImage, rgba_image_ender> ender(&img);
    if (!img.put.any) {
        return nullptr;
    }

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

    // libtiff's own whole-image read: the same reads into its one buffer, in the same order,
    // through the same conversion, so every pixel is the one it gives. Only where the pieces go
    // is ours: asked for the stored orientation, libtiff flips nothing and places each piece by
    // its stored rows and columns, and the writer flips it into place.
    bitmap_writer writer(bitmap, img, (flags & ALLEGRO_NO_PREMULTIPLIED_ALPHA) != 0);
    image.writer = &writer;
    if (img.isContig) {
        image.contig = img.put.contig;
        img.put.contig = put_contig;
    } else {
        image.separate = img.put.separate;
        img.put.separate = put_separate;
    }
    img.req_orientation = img.orientation;
    uint32_t unused = 0;
    const bool ok = TIFFRGBAImageGet(&img, &unused, width, height) == 1;
    if (!writer.finish() || !ok) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    return bitmap;
}

bool register_tiff_loader() {
    const bool tif = al_register_bitmap_loader(".tif", load_tiff_bitmap);
    const bool tiff = al_register_bitmap_loader(".tiff", load_tiff_bitmap);
    return tif && tiff;
}
