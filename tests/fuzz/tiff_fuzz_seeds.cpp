// Writes seeds for tiff_loader_fuzz into a directory: the loader's test table made small, and a
// small file of each layout class beside it, through the tests' own writers. Small, so that a
// run takes milliseconds; tiles of 16 and 16 x 48 and odd strip heights, so that edge tiles and
// cut blocks occur.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tiff_writers.h"

using tiff_writers::Coding;
using tiff_writers::Layout;

namespace {

// Odd sides, so tiles and strips cut the image unevenly: 37 = 2 x 16 + 5 leaves 5 used columns in
// the last 16-wide tile column, and 29 = 4 x 7 + 1 leaves a last strip of one row at 7 rows per
// strip.
constexpr uint32_t W = 37;
constexpr uint32_t H = 29;

// A strip_rows of 0 is what makes write_layout write tiles. The name grows a suffix so a "not
// written" line tells the variants apart.
Layout tiled(Layout l, uint32_t width, uint32_t length) {
    l.name += ", tiles " + std::to_string(width) + " x " + std::to_string(length);
    l.strip_rows = 0;
    l.tile_width = width;
    l.tile_length = length;
    return l;
}

Layout separate(Layout l) {
    l.name += ", separate";
    l.planar = PLANARCONFIG_SEPARATE;
    return l;
}

// libtiff's codes are ints; the layout's fields are 16 bits.
using Codes = std::initializer_list<uint16_t>;

// A table layout at W x H: strips of the whole image stay whole, tall ones become odd (or stay a
// multiple of 16 for JPEG), tiles taller than wide stay so, and data smaller than the image stay
// smaller.
Layout made_small(Layout l) {
    // Must run before height is overwritten below, since it compares against the table's own
    // height: a table strip of 1100 rows becomes one strip of 29, 64 or 257 rows become 7, and 16
    // or 5 rows stay as they are.
    if (l.strip_rows >= l.height) {
        l.strip_rows = H;
    } else if (l.strip_rows > 16) {
        l.strip_rows = l.compression == COMPRESSION_JPEG ? 16 : 7;
    }
    // tile_width is read before it is overwritten: 64 x 2112 becomes 16 x 48, while 256 x 256 and
    // 4112 x 1104 become 16 x 16.
    if (l.strip_rows == 0) {
        l.tile_length = l.tile_length > l.tile_width ? 48 : 16;
        l.tile_width = 16;
    }
    // Any set data size becomes 32 or 24, still under 37 x 29, so Coding::smaller layouts keep
    // data smaller than the image they claim.
    l.data_width = l.data_width ? W - 5 : 0;
    l.data_height = l.data_height ? H - 5 : 0;
    l.width = W;
    l.height = H;
    return l;
}

std::vector<Layout> seed_layouts() {
    std::vector<Layout> out;
    for (const Layout& l : tiff_writers::layout_table()) {
        out.push_back(made_small(l));
    }
    // Each added layout yields three seeds: strips as given, tiles of 16 x 16, and tiles of 16 x
    // 48, which are taller than the whole image.
    const auto add = [&](const Layout& l) {
        out.push_back(l);
        out.push_back(tiled(l, 16, 16));
        out.push_back(tiled(l, 16, 48));
    };
    // Two samples are only tried at 8 and 16 bits, and palettes only up to 8 bits, since the
    // writer builds a colour map of 1 << bits entries.
    for (const uint16_t bits : Codes{1, 2, 4, 8, 16}) {
        for (const uint16_t photometric : Codes{PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
            add({"grey", W, H, photometric, bits, 1, COMPRESSION_LZW, 5});
        }
        if (bits >= 8) {
            add({"grey, 2 samples", W, H, PHOTOMETRIC_MINISBLACK, bits, 2, COMPRESSION_NONE, 7});
        }
        if (bits <= 8) {
            add({"palette", W, H, PHOTOMETRIC_PALETTE, bits, 1, COMPRESSION_PACKBITS, 7});
        }
    }
    for (const uint16_t compression :
         Codes{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS,
               COMPRESSION_ZSTD}) {
        for (const uint16_t bits : Codes{8, 16}) {
            for (const uint16_t samples : Codes{3, 4}) {
                const Layout rgb = {"RGB", W, H, PHOTOMETRIC_RGB, bits, samples, compression, 8};
                add(rgb);
                add(separate(rgb));
            }
        }
    }
    add({"CMYK", W, H, PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_LZW, 6});
    add(separate({"CMYK", W, H, PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_NONE, H}));
    for (const uint16_t down : Codes{1, 2, 4}) {
        for (const uint16_t across : Codes{1, 2, 4}) {
            if (down > across && across * down != 2) {
                continue;  // libtiff converts only 1 x 2 of these
            }
            // Eight rows hold whole blocks for every kept subsampling; 7 rows end a strip inside a
            // block of 2 or 4 rows; H gives one strip.
            for (const uint32_t rows : {8u, 7u, H}) {
                add({"YCbCr", W, H, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_ADOBE_DEFLATE, rows, 0, 0,
                     ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, across, down});
            }
            // Pushed without add, so untiled: 21 rows leave a last block row cut short for a
            // subsampling down of 2 or 4.
            out.push_back({"YCbCr, wide", 300, 21, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_NONE, 21, 0,
                           0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, across, down});
        }
    }
    add({"YCbCr JPEG", W, H, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, 16});
    // Data 32 wide under a width tag of 37.
    out.push_back({"YCbCr JPEG narrower than the image", W, H, PHOTOMETRIC_YCBCR, 8, 3,
                   COMPRESSION_JPEG, 16, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 1, 1,
                   Coding::smaller, 32});
    // One strip of 29 rows whose data hold only 24.
    out.push_back({"YCbCr JPEG shorter than its strip", W, H, PHOTOMETRIC_YCBCR, 8, 3,
                   COMPRESSION_JPEG, H, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 1, 1,
                   Coding::smaller, 0, 24});
    add({"RGB JPEG", W, H, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_JPEG, 16});
    add({"grey, PackBits runs across rows", W, H, PHOTOMETRIC_MINISBLACK, 8, 1,
         COMPRESSION_PACKBITS, 8, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 1, 1,
         Coding::runs_across_rows});
    // CCITT codings take one bit and one sample; only Group 4 also gets a tiled seed, below.
    for (const uint16_t compression : Codes{COMPRESSION_CCITTRLE, COMPRESSION_CCITTRLEW,
                                            COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
        for (const uint32_t rows : {7u, H}) {
            out.push_back({"fax", W, H, PHOTOMETRIC_MINISWHITE, 1, 1, compression, rows});
        }
    }
    out.push_back(
        tiled({"fax", W, H, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, 0}, 16, 48));
    for (uint16_t orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT;
         ++orientation) {
        // Taken by value, so renaming and reorienting a copy leaves the list untouched; six
        // layouts for each of the eight orientations.
        for (Layout l : std::vector<Layout>{
                 {"RGB", W, H, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 5},
                 tiled({"RGBA", W, H, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, 0}, 16, 16),
                 separate({"RGB", W, H, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, H}),
                 {"bilevel", W, H, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, H},
                 tiled({"YCbCr 2 x 2", W, H, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_NONE, 0, 0, 0,
                        ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 2, 2},
                       16, 48),
                 {"YCbCr JPEG", W, H, PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, 16},
             }) {
            l.name += ", orientation " + std::to_string(orientation);
            l.orientation = orientation;
            out.push_back(l);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    // A null handler turns libtiff's warnings off, so stderr shows only the layouts that failed.
    TIFFSetWarningHandler(nullptr);
    int failed = 0;
    int index = 0;
    for (const Layout& layout : seed_layouts()) {
        char name[16];
        // Seeds are numbered in list order, so inserting a layout renumbers every one after it;
        // "/%04d.tif" takes 10 bytes with its terminator, within the 16.
        std::snprintf(name, sizeof name, "/%04d.tif", index++);
        if (!tiff_writers::write_layout(argv[1] + std::string(name), layout)) {
            std::fprintf(stderr, "not written: %s\n", layout.name.c_str());
            ++failed;
        }
    }
    // Counts only the files written; any failure still makes the exit status 1.
    std::printf("%d seeds written to %s\n", index - failed, argv[1]);
    return failed == 0 ? 0 : 1;
}
