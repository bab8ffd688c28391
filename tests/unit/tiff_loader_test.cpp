// The TIFF loader behind al_load_bitmap: the committed terrain image, alpha handling, the size
// limit, and damaged files, which must all give null without a word on stderr or stdout.
#include "tiff_loader.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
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

// An 8-bit, uncompressed, single-strip TIFF written by libtiff itself: RGB, or RGBA with
// unassociated alpha when the colour function gives four samples.
fs::path write_tiff(const std::string& name, uint32_t width, uint32_t height,
                    const std::function<Rgba(uint32_t, uint32_t)>& colour, bool alpha = false) {
    const fs::path path = temp_dir / name;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    const uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint8_t> row(size_t{width} * samples);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            for (uint16_t s = 0; s < samples; ++s) {
                row[x * samples + s] = static_cast<uint8_t>(c[s]);
            }
        }
        EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    }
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
    const fs::path path = write_tiff(
        "alpha.tif", 1, 1,
        [](uint32_t, uint32_t) {
            return Rgba{200, 100, 50, 128};
        },
        true);
    std::string output;
    const Bitmap premultiplied = load_capturing(path, &output);
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_EQ(pixel(premultiplied.get(), 0, 0), (Rgba{100, 50, 25, 128}));

    const Bitmap straight = load_capturing(path, &output, ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ASSERT_NE(straight, nullptr);
    const Rgba got = pixel(straight.get(), 0, 0);
    // Undoing libtiff's premultiplication loses at most one step.
    EXPECT_NEAR(got[0], 200, 1);
    EXPECT_NEAR(got[1], 100, 1);
    EXPECT_NEAR(got[2], 50, 1);
    EXPECT_EQ(got[3], 128);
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

}  // namespace
