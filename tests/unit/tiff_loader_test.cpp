// The TIFF loader behind al_load_bitmap: the committed terrain image, alpha handling, the size
// limit, damaged files, which must all give null without a word on stderr or stdout, large
// images of every layout decoded band by band exactly as libtiff decodes them whole, and the
// caller's new-bitmap settings left alone.
#include "tiff_loader.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<int, 4>;

fs::path temp_dir;

class AllegroEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        ASSERT_TRUE(al_init_image_addon());
        ASSERT_TRUE(register_tiff_loader());
        std::string pattern = (fs::temp_directory_path() / "tiff_loader_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_dir = pattern;
    }
    void TearDown() override { fs::remove_all(temp_dir); }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new AllegroEnvironment);

struct BitmapDeleter {
    void operator()(ALLEGRO_BITMAP* bitmap) const { al_destroy_bitmap(bitmap); }
};
using Bitmap = std::unique_ptr<ALLEGRO_BITMAP, BitmapDeleter>;

// Loads through Allegro's registry, as the viewer does, and keeps whatever reached fd 1 or 2.
Bitmap load_capturing(const fs::path& path, std::string* output, int flags = 0) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Bitmap bitmap(al_load_bitmap_flags(path.c_str(), flags));
    *output = testing::internal::GetCapturedStderr();
    *output += testing::internal::GetCapturedStdout();
    return bitmap;
}

Rgba pixel(ALLEGRO_BITMAP* bitmap, int x, int y) {
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(bitmap, x, y), &r, &g, &b, &a);
    return {r, g, b, a};
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

fs::path write_file(const std::string& name, const Bytes& bytes) {
    const fs::path path = temp_dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// How a test image is stored. Samples include an unassociated alpha as the last of four.
struct Layout {
    std::string name;
    uint16_t photometric;
    uint16_t bits;  // per sample: 1, 4, 8 or 16
    uint16_t samples;
    uint16_t compression;
    uint32_t strip_rows;  // 0: tiled
    uint32_t tile_side = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    bool subsampled_2x2 = false;  // YCbCr blocks, written by write_ycbcr_2x2
};

// Test output names a layout by its name, not its bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

using SampleFunction = std::function<uint32_t(uint32_t x, uint32_t y, uint16_t sample)>;

// Every row and every column differs from its neighbours, in every sample and at every depth,
// so a row or a column out of place or out of order shows.
uint32_t pattern(uint32_t x, uint32_t y, uint16_t s) {
    return x * (3u + s) + y * (7u + 2u * s) + ((x * y) >> 6);
}

// Samples [first, first + count) of a row of the given planes, packed as TIFF stores them:
// most significant bit first below 8 bits, native 16-bit words at 16. Pixels past the image's
// edge (the padding of edge tiles) are 0.
Bytes pack(const Layout& l, uint32_t width, uint32_t y, uint32_t first, uint32_t count,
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

// Opens a file for the layout and sets its tags: everything but the pixels.
TIFF* begin_layout(const fs::path& path, const Layout& l, uint32_t width, uint32_t height) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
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
    if (l.samples == 4) {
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
    if (l.subsampled_2x2) {
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    }
    if (l.strip_rows == 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile_side);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile_side);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.strip_rows);
    }
    return tif;
}

fs::path write_layout(const std::string& name, const Layout& l, uint32_t width, uint32_t height,
                      const SampleFunction& sample = pattern) {
    const fs::path path = temp_dir / name;
    TIFF* tif = begin_layout(path, l, width, height);
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    const uint16_t planes = separate ? 1 : l.samples;
    for (uint16_t plane = 0; plane < (separate ? l.samples : 1); ++plane) {
        if (l.strip_rows == 0) {
            for (uint32_t ty = 0; ty < height; ty += l.tile_side) {
                for (uint32_t tx = 0; tx < width; tx += l.tile_side) {
                    Bytes tile;
                    for (uint32_t y = ty; y < ty + l.tile_side; ++y) {
                        const Bytes row = pack(l, width, y, tx, l.tile_side, plane, planes, sample);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    EXPECT_GT(TIFFWriteTile(tif, tile.data(), tx, ty, 0, plane), 0);
                }
            }
            continue;
        }
        for (uint32_t y = 0; y < height; ++y) {
            Bytes row = pack(l, width, y, 0, width, plane, planes, sample);
            EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, plane), 1);
        }
    }
    TIFFClose(tif);
    return path;
}

// An 8-bit, uncompressed, single-strip RGB TIFF written by libtiff itself.
fs::path write_tiff(const std::string& name, uint32_t width, uint32_t height,
                    const std::function<Rgba(uint32_t, uint32_t)>& colour) {
    const Layout rgb = {"RGB", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, height};
    return write_layout(name, rgb, width, height, [&colour](uint32_t x, uint32_t y, uint16_t s) {
        return static_cast<uint32_t>(colour(x, y)[s]);
    });
}

// YCbCr with 2 x 2 subsampling in one strip: blocks of four luma samples and one each of Cb
// and Cr, which libtiff reads only a strip or a tile at a time. Compressed, or libtiff would
// read the one strip as many small ones.
fs::path write_ycbcr_2x2(const std::string& name, const Layout& l, uint32_t width,
                         uint32_t height) {
    const fs::path path = temp_dir / name;
    TIFF* tif = begin_layout(path, l, width, height);
    Bytes data;
    for (uint32_t by = 0; by < height; by += 2) {
        for (uint32_t bx = 0; bx < width; bx += 2) {
            for (uint32_t y = by; y < by + 2; ++y) {
                for (uint32_t x = bx; x < bx + 2; ++x) {
                    data.push_back(static_cast<uint8_t>(pattern(x, y, 0)));
                }
            }
            data.push_back(static_cast<uint8_t>(pattern(bx, by, 1)));
            data.push_back(static_cast<uint8_t>(pattern(bx, by, 2)));
        }
    }
    EXPECT_EQ(TIFFWriteEncodedStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size())),
              static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    return path;
}

Rgba small_colour(uint32_t x, uint32_t y) {
    return {static_cast<int>(30 * x), static_cast<int>(30 * y), static_cast<int>(255 - x * y), 255};
}

Bytes small_tiff() {
    return read_file(write_tiff("small.tif", 8, 8, small_colour));
}

uint32_t read_le(const Bytes& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes.at(at + static_cast<size_t>(i));
    }
    return value;
}

void write_le(Bytes& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Rewrites one tag of the first IFD of a little-endian file as a single LONG.
Bytes with_tag(Bytes bytes, uint16_t tag, uint32_t value) {
    const size_t ifd = read_le(bytes, 4, 4);
    const uint32_t entries = read_le(bytes, ifd, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * size_t{i};
        if (read_le(bytes, entry, 2) == tag) {
            write_le(bytes, entry + 2, TIFF_LONG, 2);
            write_le(bytes, entry + 4, 1, 4);
            write_le(bytes, entry + 8, value, 4);
            return bytes;
        }
    }
    ADD_FAILURE() << "tag " << tag << " not in the IFD";
    return bytes;
}

Bytes with_byte_flipped(Bytes bytes, size_t at) {
    bytes.at(at) ^= 0xff;
    return bytes;
}

TEST(TiffLoader, LoadsTheTerrainImageUnderEveryRegisteredExtension) {
    const fs::path asset =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets" / "noise.tif";
    fs::copy_file(asset, temp_dir / "NOISE.TIF");
    fs::copy_file(asset, temp_dir / "noise.tiff");
    const Rgba border = {120, 108, 96, 255};
    for (const fs::path& path : {asset, temp_dir / "NOISE.TIF", temp_dir / "noise.tiff"}) {
        SCOPED_TRACE(path);
        std::string output;
        const Bitmap bitmap = load_capturing(path, &output);
        EXPECT_EQ(output, "");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(al_get_bitmap_width(bitmap.get()), 64);
        EXPECT_EQ(al_get_bitmap_height(bitmap.get()), 64);
        EXPECT_TRUE(al_get_bitmap_flags(bitmap.get()) & ALLEGRO_MEMORY_BITMAP);
        EXPECT_EQ(pixel(bitmap.get(), 0, 0), border);
        EXPECT_EQ(pixel(bitmap.get(), 63, 63), border);
        // Lighter towards the top-left: a flipped image swaps these.
        EXPECT_EQ(pixel(bitmap.get(), 2, 2), (Rgba{214, 214, 214, 255}));
        EXPECT_EQ(pixel(bitmap.get(), 2, 61), (Rgba{204, 204, 204, 255}));
        EXPECT_EQ(pixel(bitmap.get(), 61, 61), (Rgba{196, 196, 196, 255}));
    }
}

TEST(TiffLoader, PremultipliesAlphaUnlessAskedNotTo) {
    // In strips the loader converts row by row, in tiles a band at a time: both must do it.
    const Layout strips = {"strips", PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, 1};
    Layout tiles = strips;
    tiles.name = "tiles";
    tiles.strip_rows = 0;
    tiles.tile_side = 16;
    for (const Layout& layout : {strips, tiles}) {
        SCOPED_TRACE(layout.name);
        const fs::path path =
            write_layout("alpha.tif", layout, 3, 2, [](uint32_t, uint32_t, uint16_t s) {
                return std::array<uint32_t, 4>{200, 100, 50, 128}[s];
            });
        std::string output;
        const Bitmap premultiplied = load_capturing(path, &output);
        ASSERT_NE(premultiplied, nullptr);
        EXPECT_EQ(pixel(premultiplied.get(), 2, 1), (Rgba{100, 50, 25, 128}));

        const Bitmap straight = load_capturing(path, &output, ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        ASSERT_NE(straight, nullptr);
        const Rgba got = pixel(straight.get(), 2, 1);
        // Undoing libtiff's premultiplication loses at most one step.
        EXPECT_NEAR(got[0], 200, 1);
        EXPECT_NEAR(got[1], 100, 1);
        EXPECT_NEAR(got[2], 50, 1);
        EXPECT_EQ(got[3], 128);
    }
}

TEST(TiffLoader, RefusesSidesAboveTheLimitWithoutADisplay) {
    const auto grey = [](uint32_t, uint32_t) { return Rgba{128, 128, 128, 255}; };
    struct Case {
        uint32_t width, height;
        bool loads;
    };
    for (const Case& c : {Case{16384, 1, true}, Case{16385, 1, false}, Case{1, 16385, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::string output;
        const Bitmap bitmap =
            load_capturing(write_tiff("wide.tif", c.width, c.height, grey), &output);
        EXPECT_EQ(output, "");
        ASSERT_EQ(bitmap != nullptr, c.loads);
        if (bitmap) {
            EXPECT_EQ(al_get_bitmap_width(bitmap.get()), static_cast<int>(c.width));
            EXPECT_EQ(al_get_bitmap_height(bitmap.get()), static_cast<int>(c.height));
        }
    }
}

TEST(TiffLoader, DamagedOrForeignFilesGiveNullSilently) {
    const Bytes good = small_tiff();
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"byte order mark", with_byte_flipped(good, 0)},
        {"byte order mark, second byte", with_byte_flipped(good, 1)},
        {"magic 42", with_byte_flipped(good, 2)},
        {"magic 42 as 43 (BigTIFF)",
         [&] {
             Bytes b = good;
             b[2] = 43;
             return b;
         }()},
        {"magic high byte", with_byte_flipped(good, 3)},
        {"first IFD offset", with_byte_flipped(good, 4)},
        {"first IFD offset, byte 2", with_byte_flipped(good, 5)},
        {"first IFD offset, byte 3", with_byte_flipped(good, 6)},
        {"first IFD offset, byte 4", with_byte_flipped(good, 7)},
        {"first IFD offset zero",
         [&] {
             Bytes b = good;
             write_le(b, 4, 0, 4);
             return b;
         }()},
        {"100000 x 100000",
         with_tag(with_tag(good, TIFFTAG_IMAGEWIDTH, 100000), TIFFTAG_IMAGELENGTH, 100000)},
        {"0 x 0", with_tag(with_tag(good, TIFFTAG_IMAGEWIDTH, 0), TIFFTAG_IMAGELENGTH, 0)},
        {"0 wide", with_tag(good, TIFFTAG_IMAGEWIDTH, 0)},
        {"strip past the end",
         with_tag(good, TIFFTAG_STRIPOFFSETS, static_cast<uint32_t>(good.size() - 16))},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'T', 'I', 'F', 'F', '\n'}},
        {"PNG signature", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string output;
        const Bitmap bitmap =
            load_capturing(write_file("bad" + std::to_string(i) + ".tif", cases[i].bytes), &output);
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(output, "");
    }
    std::string output;
    EXPECT_EQ(load_capturing(temp_dir / "missing.tif", &output), nullptr);
    EXPECT_EQ(output, "");
}

TEST(TiffLoader, EveryTruncationGivesNullOrTheWholeImage) {
    const Bytes good = small_tiff();
    int decoded = 0;
    for (size_t length = 0; length <= good.size(); ++length) {
        SCOPED_TRACE(testing::Message() << length << " of " << good.size() << " bytes");
        std::string output;
        const Bitmap bitmap = load_capturing(
            write_file("cut.tif", Bytes(good.begin(), good.begin() + static_cast<long>(length))),
            &output);
        EXPECT_EQ(output, "");
        if (!bitmap) {
            continue;
        }
        ++decoded;
        ASSERT_EQ(al_get_bitmap_width(bitmap.get()), 8);
        ASSERT_EQ(al_get_bitmap_height(bitmap.get()), 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(pixel(bitmap.get(), x, y),
                          small_colour(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
            }
        }
    }
    // The whole file decodes; libtiff writes the IFD last, so cutting it off loses the image.
    EXPECT_GE(decoded, 1);
    RecordProperty("decoded_truncations", decoded);
}

// The image as libtiff decodes it whole into one raster, top row first: what the loader must
// give, band by band, for every layout.
std::vector<uint32_t> whole_image(const fs::path& path, uint32_t width, uint32_t height) {
    std::vector<uint32_t> raster(size_t{width} * height);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    EXPECT_EQ(TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1),
              1);
    TIFFClose(tif);
    return raster;
}

// The first pixel where the bitmap and the raster differ, or an empty string.
std::string first_difference(ALLEGRO_BITMAP* bitmap, const std::vector<uint32_t>& raster) {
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
            if (row[x] != expected[x]) {
                found = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + std::to_string(row[x]) + " instead of " +
                        std::to_string(expected[x]);
                break;
            }
        }
    }
    al_unlock_bitmap(bitmap);
    return found;
}

// Over 16 MiB of RGBA, so the loader needs more than one band; 4100 columns make a band of an
// odd number of rows where it may cut strips and tiles, and leave the last tile column part
// empty.
constexpr uint32_t layout_width = 4100;
constexpr uint32_t layout_height = 1100;

// Every orientation, both ways of reading (row by row for packed strips, strips and tiles whole
// otherwise), bands that cut strips and tiles, and the conversions that libtiff offers.
const Layout layouts[] = {
    {"RGB, LZW, strips of 5 rows", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 5},
    {"bilevel, Group 4, one strip, bottom-left", PHOTOMETRIC_MINISWHITE, 1, 1,
     COMPRESSION_CCITTFAX4, layout_height, 0, ORIENTATION_BOTLEFT},
    {"grey, deflate, one strip, top-right", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE,
     layout_height, 0, ORIENTATION_TOPRIGHT},
    {"RGBA 16-bit, strips of 64 rows, bottom-right", PHOTOMETRIC_RGB, 16, 4, COMPRESSION_NONE, 64,
     0, ORIENTATION_BOTRIGHT},
    {"YCbCr JPEG, strips of 16 rows, left-top", PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, 16, 0,
     ORIENTATION_LEFTTOP},
    {"YCbCr 2 x 2, LZW, one strip that bands cut", PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_LZW,
     layout_height, 0, ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, true},
    {"palette 4-bit, tiles of 256", PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_PACKBITS, 0, 256},
    {"RGB, tiles of 1024 that bands cut, left-bottom", PHOTOMETRIC_RGB, 8, 3,
     COMPRESSION_ADOBE_DEFLATE, 0, 1024, ORIENTATION_LEFTBOT},
    {"RGB, separate planes, strips of 40 rows, right-top", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE,
     40, 0, ORIENTATION_RIGHTTOP, PLANARCONFIG_SEPARATE},
    {"RGBA, separate planes, one strip, right-bottom", PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW,
     layout_height, 0, ORIENTATION_RIGHTBOT, PLANARCONFIG_SEPARATE},
};

class TiffLoaderLayout : public testing::TestWithParam<Layout> {};

TEST_P(TiffLoaderLayout, DecodesInBandsAsLibtiffDoesWhole) {
    const Layout& layout = GetParam();
    const fs::path path = layout.subsampled_2x2
                              ? write_ycbcr_2x2("layout.tif", layout, layout_width, layout_height)
                              : write_layout("layout.tif", layout, layout_width, layout_height);
    std::string output;
    const Bitmap bitmap = load_capturing(path, &output);
    EXPECT_EQ(output, "");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(al_get_bitmap_width(bitmap.get()), static_cast<int>(layout_width));
    ASSERT_EQ(al_get_bitmap_height(bitmap.get()), static_cast<int>(layout_height));
    EXPECT_EQ(first_difference(bitmap.get(), whole_image(path, layout_width, layout_height)), "");
}

// The layout's name in letters, digits and single underscores, as test names must be.
std::string layout_test_name(const testing::TestParamInfo<Layout>& param) {
    std::string name;
    for (const char c : param.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffLoaderLayout, testing::ValuesIn(layouts), layout_test_name);

TEST(TiffLoader, LeavesTheCallersNewBitmapFormatAndFlags) {
    const fs::path good = write_file("good.tif", small_tiff());
    const fs::path cut =
        write_file("cut.tif", with_tag(small_tiff(), TIFFTAG_STRIPOFFSETS,
                                       static_cast<uint32_t>(small_tiff().size() - 16)));
    const int default_format = al_get_new_bitmap_format();
    const int default_flags = al_get_new_bitmap_flags();
    const int format = ALLEGRO_PIXEL_FORMAT_RGB_565;
    const int flags = ALLEGRO_MEMORY_BITMAP | ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR;
    al_set_new_bitmap_format(format);
    al_set_new_bitmap_flags(flags);
    // Loaded; failed after the bitmap was made (a strip past the end); failed before.
    for (const fs::path& path : {good, cut, temp_dir / "missing.tif"}) {
        SCOPED_TRACE(path);
        std::string output;
        const Bitmap bitmap = load_capturing(path, &output);
        EXPECT_EQ(bitmap != nullptr, path == good);
        EXPECT_EQ(al_get_new_bitmap_format(), format);
        EXPECT_EQ(al_get_new_bitmap_flags(), flags);
        if (bitmap) {
            // The caller's flags make it, in the format that libtiff's pixels are already in.
            EXPECT_EQ(al_get_bitmap_format(bitmap.get()), ALLEGRO_PIXEL_FORMAT_ABGR_8888);
            EXPECT_EQ(al_get_bitmap_flags(bitmap.get()) & flags, flags);
            EXPECT_EQ(pixel(bitmap.get(), 7, 0), small_colour(7, 0));
        }
    }
    al_set_new_bitmap_format(default_format);
    al_set_new_bitmap_flags(default_flags);
}

}  // namespace
