// libFuzzer target for the TIFF loader. Beyond the sanitizers' own checks, every input must load
// exactly as libtiff's whole-image read decodes it, with premultiplied alpha and without, or give
// null where that read fails; anything else aborts, so the fuzzer keeps the input.
#include <allegro5/allegro.h>
#include <sys/mman.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "straight_alpha.h"
#include "tiff_loader.h"

namespace {

// The loader's limits without a display: larger sides give null, and libtiff may allocate no
// more than this at once, on either side of the comparison.
constexpr uint32_t max_side = 16384;
constexpr tmsize_t max_libtiff_alloc = 256 * 1024 * 1024;

// Larger images make runs too slow for the fuzzer to get far; this still allows two of the
// loader's 16 MiB bands.
constexpr uint64_t max_pixels = uint64_t{1} << 23;

std::string input_path;
int input_fd = -1;

int quiet_handler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* open_quietly() {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        std::abort();
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_libtiff_alloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet_handler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet_handler, nullptr);
    TIFF* tif = TIFFOpenExt(input_path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    return tif;
}

[[noreturn]] void mismatch(const char* what, int flags) {
    std::fprintf(stderr, "tiff_loader_fuzz: %s (flags %d)\n", what, flags);
    std::abort();
}

// Loads with the flags and checks the bitmap against the expected pixels, or null when there
// are none; the caller's new-bitmap settings must survive either way.
void check_load(int flags, const std::vector<uint32_t>* expected, uint32_t width, uint32_t height) {
    const int format = al_get_new_bitmap_format();
    const int bitmap_flags = al_get_new_bitmap_flags();
    ALLEGRO_BITMAP* bitmap = load_tiff_bitmap(input_path.c_str(), flags);
    if (al_get_new_bitmap_format() != format || al_get_new_bitmap_flags() != bitmap_flags) {
        mismatch("new-bitmap settings changed", flags);
    }
    if (!expected) {
        if (bitmap) {
            mismatch("a bitmap where libtiff's read fails", flags);
        }
        return;
    }
    if (!bitmap) {
        mismatch("null where libtiff's read decodes", flags);
    }
    if (al_get_bitmap_width(bitmap) != static_cast<int>(width) ||
        al_get_bitmap_height(bitmap) != static_cast<int>(height)) {
        mismatch("wrong size", flags);
    }
    const std::string difference = straight_alpha::first_difference(
        bitmap, *expected, (flags & ALLEGRO_NO_PREMULTIPLIED_ALPHA) != 0);
    if (!difference.empty()) {
        std::fprintf(stderr, "tiff_loader_fuzz: %u x %u, %s\n", width, height, difference.c_str());
        mismatch("pixels differ", flags);
    }
    al_destroy_bitmap(bitmap);
}

void check_both(const std::vector<uint32_t>* expected, uint32_t width, uint32_t height) {
    check_load(0, expected, width, height);
    check_load(ALLEGRO_NO_PREMULTIPLIED_ALPHA, expected, width, height);
}

}  // namespace

// Fresh heap memory is filled with a pattern, whatever its size, so that a pixel nothing wrote
// differs from libtiff's zero-filled raster.
extern "C" const char* __asan_default_options() {
    return "max_malloc_fill_size=1073741824:malloc_fill_byte=190";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory bitmaps only: no display, and none wanted.
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr)) {
        std::abort();
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // The loader takes a file name; a memory file behind /proc/self/fd keeps runs off the disk.
    input_fd = memfd_create("tiff_loader_fuzz", 0);
    if (input_fd < 0) {
        std::abort();
    }
    input_path = "/proc/self/fd/" + std::to_string(input_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(input_fd, 0) != 0 ||
        pwrite(input_fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    TIFF* tif = open_quietly();
    if (!tif) {
        check_both(nullptr, 0, 0);
        return 0;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (uint64_t{width} * height > max_pixels) {
        TIFFClose(tif);
        return 0;
    }
    if (width > max_side || height > max_side) {
        TIFFClose(tif);
        check_both(nullptr, 0, 0);
        return 0;
    }
    std::vector<uint32_t> raster(size_t{width} * height);
    const bool decoded =
        TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1) == 1;
    TIFFClose(tif);
    check_both(decoded ? &raster : nullptr, width, height);
    return 0;
}
