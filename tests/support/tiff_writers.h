// TIFF files of many layouts, written through libtiff, for the loader's tests, its peak-memory
// test, its benchmark and seeds for fuzzing it: a Layout says how an image is stored and what
// it shows (the pattern unless it says otherwise), write_layout writes it to a path, and
// layout_table() lists the layouts that the loader's test checks.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace tiff_writers {

using Bytes = std::vector<uint8_t>;

using SampleFunction = std::function<uint32_t(uint32_t x, uint32_t y, uint16_t sample)>;

// Every row and every column differs from its neighbours, in every sample and at every depth,
// so a row or a column out of place or out of order shows.
inline uint32_t pattern(uint32_t x, uint32_t y, uint16_t s) {
    return x * (3u + s) + y * (7u + 2u * s) + ((x * y) >> 6);
}

// How the strips or tiles get their bytes.
enum class Coding {
    encoder,  // libtiff's own encoder for the compression
    // PackBits by hand over each whole strip or tile, so that runs go on across row ends
    // (libtiff's encoder ends every run at a row's end)
    runs_across_rows,
    // data_width x data_height (each where set), under tags that say width x height: the strips'
    // data (JPEG, say) are smaller than the image
    smaller,
};

// How a test image is stored. Samples include an unassociated alpha as the last of four.
struct Layout {
    std::string name;
    uint32_t width;
    uint32_t height;
    uint16_t photometric;
    uint16_t bits;  // per sample: 1, 2, 4, 8 or 16
    uint16_t samples;
    uint16_t compression;
    uint32_t strip_rows;  // 0: tiled
    uint32_t tile_width = 0;
    uint32_t tile_length = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // YCbCr subsampling across and down; other than 1 x 1 (and not JPEG, which subsamples
    // itself), the writer stores blocks of luma samples with one Cb and one Cr each.
    uint16_t subsampling_across = 1;
    uint16_t subsampling_down = 1;
    Coding coding = Coding::encoder;
    uint32_t data_width = 0;  // for Coding::smaller
    uint32_t data_height = 0;
    SampleFunction sample = pattern;
};

// Test output names a layout by its name, not its bytes.
inline void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

// Samples [first, first + count) of row y of the given planes, packed as TIFF stores them:
// most significant bit first below 8 bits, native 16-bit words at 16. Pixels past the image's
// right edge (the padding of edge tiles) are 0.
inline Bytes pack(const Layout& l, uint32_t width, uint32_t y, uint32_t first, uint32_t count,
                  uint16_t plane, uint16_t planes, const SampleFunction& sample) {
    const uint32_t mask = (1u << l.bits) - 1;
    Bytes out((size_t{count} * planes * l.bits + 7) / 8);
    size_t bit = 0;
    for (uint32_t x = first; x < first + count; ++x) {
        for (uint16_t s = plane; s < plane + planes; ++s) {
            const uint32_t v = x < width ? sample(x, y, s) & mask : 0;
            if (l.bits == 8) {
                out[bit / 8] = static_cast<uint8_t>(v);
            } else if (l.bits == 16) {
                const auto word = static_cast<uint16_t>(v);
                std::memcpy(&out[bit / 8], &word, 2);
            } else if (v != 0) {
                // Below 8 bits a sample never straddles a byte: 8 is a multiple of the depth.
                const size_t shift = 8 - l.bits - bit % 8;
                out[bit / 8] = static_cast<uint8_t>(out[bit / 8] | v << shift);
            }
            bit += l.bits;
        }
    }
    return out;
}

// Opens a file for the layout, width x height pixels, and sets its tags: everything but the
// pixels.
inline TIFF* begin_layout(const std::string& path, const Layout& l, uint32_t width,
                          uint32_t height) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) {
        return nullptr;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    if (l.orientation != ORIENTATION_TOPLEFT) {
        TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    }
    if (l.samples == 4 && l.photometric != PHOTOMETRIC_SEPARATED) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red, green, blue;
        for (uint32_t i = 0; i < (1u << l.bits); ++i) {
            red.push_back(static_cast<uint16_t>(i * 4099));
            green.push_back(static_cast<uint16_t>(65535 - i * 2707));
            blue.push_back(static_cast<uint16_t>((i * 7919) & 0xffff));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (l.compression == COMPRESSION_JPEG) {
        // libtiff converts the RGB written to the file's YCbCr.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (l.photometric == PHOTOMETRIC_YCBCR && l.compression != COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, l.subsampling_across, l.subsampling_down);
    }
    if (l.strip_rows == 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile_width);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile_length);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.strip_rows);
    }
    return tif;
}

// Rows [y0, y0 + rows) x columns [x0, x0 + columns) as YCbCr blocks: each block's luma samples
// row by row, then its Cb and its Cr, taken at the block's top-left pixel.
inline Bytes ycbcr_blocks(const Layout& l, uint32_t x0, uint32_t y0, uint32_t columns,
                          uint32_t rows, const SampleFunction& sample) {
    const uint32_t across = l.subsampling_across;
    const uint32_t down = l.subsampling_down;
    Bytes out;
    for (uint32_t by = y0; by < y0 + rows; by += down) {
        for (uint32_t bx = x0; bx < x0 + columns; bx += across) {
            for (uint32_t y = by; y < by + down; ++y) {
                for (uint32_t x = bx; x < bx + across; ++x) {
                    out.push_back(static_cast<uint8_t>(sample(x, y, 0)));
                }
            }
            out.push_back(static_cast<uint8_t>(sample(bx, by, 1)));
            out.push_back(static_cast<uint8_t>(sample(bx, by, 2)));
        }
    }
    return out;
}

// PackBits over the whole of data: runs of 3 to 128 equal bytes, literals of up to 128 between.
inline Bytes packbits(const Bytes& data) {
    Bytes out;
    size_t i = 0;
    size_t literal = 0;  // where the pending literal starts
    const auto flush = [&](size_t end) {
        while (literal < end) {
            const size_t n = std::min<size_t>(end - literal, 128);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), data.begin() + static_cast<long>(literal),
                       data.begin() + static_cast<long>(literal + n));
            literal += n;
        }
    };
    while (i < data.size()) {
        size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) {
            ++run;
        }
        if (run >= 3) {
            flush(i);
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(data[i]);
            i += run;
            literal = i;
        } else {
            i += run;
        }
    }
    flush(data.size());
    return out;
}

// Rewrites a SHORT or LONG tag of the first IFD of a little-endian file.
inline bool rewrite_tag(const std::string& path, uint16_t tag, uint32_t value) {
    Bytes bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto read_le = [&](size_t at, int size) {
        uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i) {
            v = v << 8 | bytes.at(at + static_cast<size_t>(i));
        }
        return v;
    };
    if (bytes.size() < 8 || bytes[0] != 'I' || bytes[1] != 'I') {
        return false;
    }
    const size_t ifd = read_le(4, 4);
    const uint32_t entries = read_le(ifd, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * size_t{i};
        if (read_le(entry, 2) != tag) {
            continue;
        }
        const int size = read_le(entry + 2, 2) == TIFF_SHORT ? 2 : 4;
        if (size == 2 && value > 0xffff) {
            return false;
        }
        for (int b = 0; b < size; ++b) {
            bytes.at(entry + 8 + static_cast<size_t>(b)) = static_cast<uint8_t>(value >> (8 * b));
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }
    return false;
}

// Writes the layout's image to path as the layout says; true when libtiff took all of it.
inline bool write_layout(const std::string& path, const Layout& l) {
    const bool smaller = l.coding == Coding::smaller;
    const uint32_t width = smaller && l.data_width ? l.data_width : l.width;
    const uint32_t height = smaller && l.data_height ? l.data_height : l.height;
    const SampleFunction& sample = l.sample;
    TIFF* tif = begin_layout(path, l, width, height);
    if (!tif) {
        return false;
    }
    const bool tiled = l.strip_rows == 0;
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    const bool blocks = l.photometric == PHOTOMETRIC_YCBCR && l.compression != COMPRESSION_JPEG &&
                        l.subsampling_across * l.subsampling_down > 1;
    const uint16_t planes = separate ? 1 : l.samples;
    const uint32_t unit_width = tiled ? l.tile_width : width;
    const uint32_t unit_rows = tiled ? l.tile_length : std::min(l.strip_rows, height);
    bool ok = unit_width > 0 && unit_rows > 0;
    for (uint16_t plane = 0; ok && plane < (separate ? l.samples : 1); ++plane) {
        for (uint32_t y0 = 0; ok && y0 < height; y0 += unit_rows) {
            for (uint32_t x0 = 0; ok && x0 < width; x0 += unit_width) {
                // A strip ends at the image's bottom; a tile keeps its size.
                const uint32_t rows = tiled ? unit_rows : std::min(unit_rows, height - y0);
                Bytes data;
                if (blocks) {
                    data = ycbcr_blocks(l, x0, y0, unit_width, rows, sample);
                } else {
                    for (uint32_t y = y0; y < y0 + rows; ++y) {
                        const Bytes row = pack(l, width, y, x0, unit_width, plane, planes, sample);
                        data.insert(data.end(), row.begin(), row.end());
                    }
                }
                if (l.coding == Coding::runs_across_rows) {
                    data = packbits(data);
                }
                const auto size = static_cast<tmsize_t>(data.size());
                const uint32_t unit = tiled ? TIFFComputeTile(tif, x0, y0, 0, plane)
                                            : TIFFComputeStrip(tif, y0, plane);
                const tmsize_t written =
                    l.coding == Coding::runs_across_rows
                        ? (tiled ? TIFFWriteRawTile(tif, unit, data.data(), size)
                                 : TIFFWriteRawStrip(tif, unit, data.data(), size))
                        : (tiled ? TIFFWriteEncodedTile(tif, unit, data.data(), size)
                                 : TIFFWriteEncodedStrip(tif, unit, data.data(), size));
                ok = written == size;
            }
        }
    }
    TIFFClose(tif);
    return ok && (!smaller || (rewrite_tag(path, TIFFTAG_IMAGEWIDTH, l.width) &&
                               rewrite_tag(path, TIFFTAG_IMAGELENGTH, l.height)));
}

// Black where x < y, white elsewhere, so every row differs from its neighbours and a row put in
// the wrong place shows at the diagonal.
inline bool black_at(uint32_t x, uint32_t y) {
    return x < y;
}

// The diagonal as one strip of Group 4 (min-is-white, the fax convention), side x side, as a
// scanner or a converter would write it: a few kilobytes that decode to side x side RGBA pixels.
inline Layout diagonal_g4(uint32_t side) {
    const std::string name = "bilevel, Group 4, one strip, " + std::to_string(side) + " square";
    Layout g4 = {name, side, side, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, side};
    g4.sample = [](uint32_t x, uint32_t y, uint16_t) { return black_at(x, y) ? 1u : 0u; };
    return g4;
}

inline bool write_diagonal_g4(const std::string& path, uint32_t side) {
    return write_layout(path, diagonal_g4(side));
}

// Over 16 MiB of RGBA, so the loader needs more than one band; 4100 columns make a band of an
// odd number of rows where it may cut strips and tiles, and leave the last tile column part
// empty.
constexpr uint32_t table_width = 4100;
constexpr uint32_t table_height = 1100;

// Grey in runs of 37 pixels in file order, every other one a run of equal values, the rest the
// pattern: PackBits runs and literals both go on across row ends.
inline uint32_t runs_across_rows(uint32_t x, uint32_t y, uint16_t s) {
    const uint32_t at = y * table_width + x;
    return at / 37 % 2 ? at / 37 * 11 : pattern(x, y, s);
}

// The loader's test table, each checked against libtiff's whole-image read: every orientation,
// strips and tiles that fit a band and strips and tiles taller than one, YCbCr blocks of every
// shape cut by bands, data that libtiff decodes only a strip at a time, and the conversions
// that libtiff offers.
inline const std::vector<Layout>& layout_table() {
    static const std::vector<Layout> layouts = {
        {"RGB, LZW, strips of 5 rows", table_width, table_height, PHOTOMETRIC_RGB, 8, 3,
         COMPRESSION_LZW, 5},
        {"bilevel, Group 4, one strip, bottom-left", table_width, table_height,
         PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, table_height, 0, 0,
         ORIENTATION_BOTLEFT},
        {"grey, deflate, one strip, top-right", table_width, table_height, PHOTOMETRIC_MINISBLACK,
         8, 1, COMPRESSION_ADOBE_DEFLATE, table_height, 0, 0, ORIENTATION_TOPRIGHT},
        {"RGBA 16-bit, strips of 64 rows, bottom-right", table_width, table_height, PHOTOMETRIC_RGB,
         16, 4, COMPRESSION_NONE, 64, 0, 0, ORIENTATION_BOTRIGHT},
        {"YCbCr JPEG, strips of 16 rows, left-top", table_width, table_height, PHOTOMETRIC_YCBCR, 8,
         3, COMPRESSION_JPEG, 16, 0, 0, ORIENTATION_LEFTTOP},
        {"YCbCr 2 x 2, LZW, one strip that bands cut", table_width, table_height, PHOTOMETRIC_YCBCR,
         8, 3, COMPRESSION_LZW, table_height, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 2, 2},
        {"palette 4-bit, tiles of 256", table_width, table_height, PHOTOMETRIC_PALETTE, 4, 1,
         COMPRESSION_PACKBITS, 0, 256, 256},
        {"RGB, tiles of 1024 that bands cut, left-bottom", table_width, table_height,
         PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 1024, 1024, ORIENTATION_LEFTBOT},
        {"RGB, separate planes, strips of 40 rows, right-top", table_width, table_height,
         PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, 40, 0, 0, ORIENTATION_RIGHTTOP,
         PLANARCONFIG_SEPARATE},
        {"RGBA, separate planes, one strip, right-bottom", table_width, table_height,
         PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW, table_height, 0, 0, ORIENTATION_RIGHTBOT,
         PLANARCONFIG_SEPARATE},
        // A band's edge inside a tile: libtiff finds the row in a tile by TIFFTileRowSize, which
        // knows no blocks.
        {"YCbCr 2 x 2, deflate, tiles of 64 x 2112 taller than a band, bottom-right", 2100, 2100,
         PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 64, 2112, ORIENTATION_BOTRIGHT,
         PLANARCONFIG_CONTIG, 2, 2},
        {"YCbCr 4 x 2, deflate, tiles of 64 x 2112 taller than a band", 2100, 2100,
         PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 64, 2112, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, 4, 2},
        // One tile wider than the image and taller than a band: the conversions of 16-bit grey
        // and of 4 x 4 blocks step over the tile's columns past the image's edge by too little,
        // and libtiff's read shows what they make of the rows after.
        {"grey 16-bit, deflate, one tile of 4112 x 1104", table_width, table_height,
         PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_ADOBE_DEFLATE, 0, 4112, 1104},
        {"YCbCr 4 x 4, deflate, one tile of 4112 x 1104", table_width, table_height,
         PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 4112, 1104, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, 4, 4},
        // 257 blocks across: a row of blocks is not a whole number of bytes per row of pixels.
        {"YCbCr 4 x 4, deflate, one strip 257 blocks wide, left-bottom", 1028, 4100,
         PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_ADOBE_DEFLATE, 4100, 0, 0, ORIENTATION_LEFTBOT,
         PLANARCONFIG_CONTIG, 4, 4},
        // Bands of 256 rows over strips of 257: a band may start inside a block.
        {"YCbCr 2 x 2, LZW, strips of 257 rows", 16384, 600, PHOTOMETRIC_YCBCR, 8, 3,
         COMPRESSION_LZW, 257, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 2, 2},
        // libtiff only warns, and decodes each row as wide as the data, leaving the rest unwritten.
        {"YCbCr JPEG 4000 wide in an image 4100 wide, strips of 16 rows", table_width, table_height,
         PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, 16, 0, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, 1, 1, Coding::smaller, 4000},
        {"YCbCr JPEG 1000 rows in a strip of 1100", table_width, table_height, PHOTOMETRIC_YCBCR, 8,
         3, COMPRESSION_JPEG, table_height, 0, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, 1, 1,
         Coding::smaller, 0, 1000},
        {"grey, PackBits runs across row ends, strips of 64 rows", table_width, table_height,
         PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_PACKBITS, 64, 0, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, 1, 1, Coding::runs_across_rows, 0, 0, runs_across_rows},
    };
    return layouts;
}

}  // namespace tiff_writers
