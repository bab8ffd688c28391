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
#include <string>
#include <utility>
#include <vector>

#include "straight_alpha.h"
#include "tiff_writers.h"

namespace fs = std::filesystem;

namespace {

using tiff_writers::Bytes;
using Rgba = std::array<int, 4>;

// Scratch directory for the whole run, made in the environment's SetUp. Every helper writes here,
// so a reused name such as "alpha.tif" or "cut.tif" overwrites the earlier file.
fs::path temp_dir;

// Runs once before any test. It installs Allegro with atexit for its shutdown, then the image
// addon, then register_tiff_loader, so that al_load_bitmap_flags reaches the loader under test.
// TearDown deletes the scratch directory and everything in it.
class AllegroEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        ASSERT_TRUE(al_init_image_addon());
        ASSERT_TRUE(register_tiff_loader());
        // mkdtemp replaces the six X's in place in the string's own buffer, so pattern names the
        // created directory once the call succeeds.
        std::string pattern = (fs::temp_directory_path() / "tiff_loader_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_dir = pattern;
    }
    void TearDown() override { fs::remove_all(temp_dir); }
};

// Registered at namespace scope, so the environment exists before the tests run; gtest takes
// ownership of the object.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new AllegroEnvironment);

// Lets each test hold a bitmap as a unique_ptr, so the bitmap is destroyed on every exit path, an
// ASSERT failure included.
struct BitmapDeleter {
    void operator()(ALLEGRO_BITMAP* bitmap) const { al_destroy_bitmap(bitmap); }
};
using Bitmap = std::unique_ptr<ALLEGRO_BITMAP, BitmapDeleter>;

// Loads through Allegro's registry, as the viewer does, and keeps whatever reached fd 1 or 2.
Bitmap load_capturing(const fs::path& path, std::string* output, int flags = 0) {
    // Both captures start before the load, and stderr is read back first. output joins the two
    // streams, so checking it against "" catches a word on either stream.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Bitmap bitmap(al_load_bitmap_flags(path.c_str(), flags));
    *output = testing::internal::GetCapturedStderr();
    *output += testing::internal::GetCapturedStdout();
    return bitmap;
}

// Reads one pixel back as integers from 0 to 255, in r, g, b, a order, so it compares directly
// with Rgba literals.
Rgba pixel(ALLEGRO_BITMAP* bitmap, int x, int y) {
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(bitmap, x, y), &r, &g, &b, &a);
    return {r, g, b, a};
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed before the path is returned and loaded.
fs::path write_file(const std::string& name, const Bytes& bytes) {
    const fs::path path = temp_dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

using tiff_writers::Layout;

// A failed write records a non-fatal failure named after the layout. The path is still returned,
// so the load that follows reports its own failure.
fs::path write_in_temp(const std::string& name, const Layout& layout) {
    const fs::path path = temp_dir / name;
    EXPECT_TRUE(tiff_writers::write_layout(path.string(), layout)) << layout.name;
    return path;
}

// An 8-bit, uncompressed, single-strip RGB TIFF written by libtiff itself.
fs::path write_tiff(const std::string& name, uint32_t width, uint32_t height,
                    const std::function<Rgba(uint32_t, uint32_t)>& colour) {
    // The last value is the strip height; rows per strip equal to the height give a single strip.
    Layout rgb = {"RGB", width, height, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, height};
    // Sample s is channel s of the colour: 0 red, 1 green, 2 blue. With three samples, alpha is
    // never asked for. colour is captured by reference, which holds because the file is written
    // before write_tiff returns.
    rgb.sample = [&colour](uint32_t x, uint32_t y, uint16_t s) {
        return static_cast<uint32_t>(colour(x, y)[s]);
    };
    return write_in_temp(name, rgb);
}

// Every channel stays within 0..255 on the 8 x 8 image. For example, at (7, 7) red and green are
// 210 and blue is 255 - 49 = 206.
Rgba small_colour(uint32_t x, uint32_t y) {
    return {static_cast<int>(30 * x), static_cast<int>(30 * y), static_cast<int>(255 - x * y), 255};
}

// Each call rewrites small.tif and returns its bytes.
Bytes small_tiff() {
    return read_file(write_tiff("small.tif", 8, 8, small_colour));
}

// Builds the value from the last byte down, so bytes 08 00 00 00 give 8. bytes.at throws rather
// than read past the end.
uint32_t read_le(const Bytes& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes.at(at + static_cast<size_t>(i));
    }
    return value;
}

// Lowest byte first, the inverse of read_le.
void write_le(Bytes& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Rewrites one tag of the first IFD of a little-endian file as a single LONG.
Bytes with_tag(Bytes bytes, uint16_t tag, uint32_t value) {
    // Offset 4 holds the first IFD's offset. An IFD starts with a 2-byte entry count, followed by
    // 12-byte entries of tag, type, count and value.
    const size_t ifd = read_le(bytes, 4, 4);
    const uint32_t entries = read_le(bytes, ifd, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        // For example, entry 3 of an IFD at offset 200 starts at 200 + 2 + 36 = 238.
        const size_t entry = ifd + 2 + 12 * size_t{i};
        if (read_le(bytes, entry, 2) == tag) {
            // Type LONG with count 1 fits the value into the entry's own 4-byte field. A tag first
            // written as SHORT is therefore replaced without needing room elsewhere in the file.
            write_le(bytes, entry + 2, TIFF_LONG, 2);
            write_le(bytes, entry + 4, 1, 4);
            write_le(bytes, entry + 8, value, 4);
            return bytes;
        }
    }
    // Non-fatal: the test goes on with the bytes unchanged.
    ADD_FAILURE() << "tag " << tag << " not in the IFD";
    return bytes;
}

Bytes with_byte_flipped(Bytes bytes, size_t at) {
    bytes.at(at) ^= 0xff;
    return bytes;
}

// Uses the committed asset, found three directories above this source file, plus copies under
// upper-case .TIF and .tiff names, so each extension registration is exercised.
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
        // A memory bitmap is expected, as made when no display is current.
        EXPECT_TRUE(al_get_bitmap_flags(bitmap.get()) & ALLEGRO_MEMORY_BITMAP);
        EXPECT_EQ(pixel(bitmap.get(), 0, 0), border);
        EXPECT_EQ(pixel(bitmap.get(), 63, 63), border);
        // Lighter towards the top-left: a flipped image swaps these.
        EXPECT_EQ(pixel(bitmap.get(), 2, 2), (Rgba{214, 214, 214, 255}));
        EXPECT_EQ(pixel(bitmap.get(), 2, 61), (Rgba{204, 204, 204, 255}));
        EXPECT_EQ(pixel(bitmap.get(), 61, 61), (Rgba{196, 196, 196, 255}));
    }
}

// Every pixel is 200, 100, 50 at alpha 128. Premultiplied, 200 * 128 / 255 rounds to 100, 100 to
// 50, and 50 to 25.
TEST(TiffLoader, PremultipliesAlphaUnlessAskedNotTo) {
    Layout strips = {"strips", 3, 2, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, 1};
    strips.sample = [](uint32_t, uint32_t, uint16_t s) {
        return std::array<uint32_t, 4>{200, 100, 50, 128}[s];
    };
    Layout tiles = strips;
    tiles.name = "tiles";
    // strip_rows 0 with a tile size gives the tiled variant of the same pixels; one 16 x 16 tile
    // covers the 3 x 2 image.
    tiles.strip_rows = 0;
    tiles.tile_width = 16;
    tiles.tile_length = 16;
    for (const Layout& layout : {strips, tiles}) {
        SCOPED_TRACE(layout.name);
        // Both layouts use alpha.tif; the tiled file replaces the striped one.
        const fs::path path = write_in_temp("alpha.tif", layout);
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

// 16384 is the widest side that loads. 16385 in either dimension must give null, with nothing
// printed.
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
        // ASSERT, so a wrong outcome skips the size checks rather than reading a null bitmap.
        ASSERT_EQ(bitmap != nullptr, c.loads);
        if (bitmap) {
            EXPECT_EQ(al_get_bitmap_width(bitmap.get()), static_cast<int>(c.width));
            EXPECT_EQ(al_get_bitmap_height(bitmap.get()), static_cast<int>(c.height));
        }
    }
}

// Bytes 0-1 are the byte-order mark, 2-3 the magic number and 4-7 the first IFD offset. Each case
// damages one of these or one IFD value, or is not a TIFF at all.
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
    // Each case gets its own file, bad0.tif, bad1.tif and so on.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string output;
        const Bitmap bitmap =
            load_capturing(write_file("bad" + std::to_string(i) + ".tif", cases[i].bytes), &output);
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(output, "");
    }
    std::string output;
    // A path that was never written, so opening it fails.
    EXPECT_EQ(load_capturing(temp_dir / "missing.tif", &output), nullptr);
    EXPECT_EQ(output, "");
}

// Each prefix of the good file, from 0 bytes up to all of it, must give either null or exactly the
// 8 x 8 image; a partial image fails.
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
        // Null is an accepted outcome for a cut file, as long as nothing was printed.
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
    // Stores the count as a property in gtest's result output.
    RecordProperty("decoded_truncations", decoded);
}

// The image as libtiff decodes it whole into one raster, top row first: what the loader must
// give for every layout.
std::vector<uint32_t> whole_image(const fs::path& path, uint32_t width, uint32_t height) {
    // size_t{width} keeps width * height from wrapping in 32 bits for large layouts.
    std::vector<uint32_t> raster(size_t{width} * height);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    // Top-left orientation makes row 0 the top row, matching the bitmap. The last argument stops
    // at the first error, and the call returns 1 on success.
    EXPECT_EQ(TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1),
              1);
    TIFFClose(tif);
    return raster;
}

// The loaded bitmap, with flags 0 and with ALLEGRO_NO_PREMULTIPLIED_ALPHA, against libtiff's
// whole-image read of the same file; video: into video bitmaps of the current display.
void check_layout(const Layout& layout, bool video) {
    const fs::path path = write_in_temp("layout.tif", layout);
    const std::vector<uint32_t> expected = whole_image(path, layout.width, layout.height);
    for (const int flags : {0, static_cast<int>(ALLEGRO_NO_PREMULTIPLIED_ALPHA)}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        std::string output;
        const Bitmap bitmap = load_capturing(path, &output, flags);
        EXPECT_EQ(output, "");
        ASSERT_NE(bitmap, nullptr);
        // A video bitmap is expected only when the caller asked for one; otherwise a memory
        // bitmap.
        EXPECT_EQ((al_get_bitmap_flags(bitmap.get()) & ALLEGRO_VIDEO_BITMAP) != 0, video);
        ASSERT_EQ(al_get_bitmap_width(bitmap.get()), static_cast<int>(layout.width));
        ASSERT_EQ(al_get_bitmap_height(bitmap.get()), static_cast<int>(layout.height));
        // The last argument tells first_difference whether the bitmap holds straight alpha. An
        // empty string means every pixel agrees.
        EXPECT_EQ(straight_alpha::first_difference(bitmap.get(), expected, flags != 0), "");
    }
}

class TiffLoaderLayout : public testing::TestWithParam<Layout> {};

TEST_P(TiffLoaderLayout, DecodesAsLibtiffDoesWhole) {
    check_layout(GetParam(), false);
}

// The same into video bitmaps, where TIFF_LOADER_TEST_WITH_DISPLAY=1 says that an X display
// with OpenGL is there, as the end-to-end test test_texture_memory.py provides.
class TiffLoaderVideoLayout : public testing::TestWithParam<Layout> {
  protected:
    // Only the exact value "1" counts; unset, empty or any other value skips the suite.
    static bool display_asked() {
        const char* with_display = std::getenv("TIFF_LOADER_TEST_WITH_DISPLAY");
        return with_display && std::string(with_display) == "1";
    }
    // One 64 x 64 windowed OpenGL display serves the whole suite. If creation fails, display_
    // stays null and each test then fails in SetUp.
    static void SetUpTestSuite() {
        if (!display_asked()) {
            return;
        }
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_WINDOWED);
        display_ = al_create_display(64, 64);
    }
    static void TearDownTestSuite() {
        if (display_) {
            al_destroy_display(display_);
            display_ = nullptr;
        }
        // Sets the new-bitmap flags back to 0 after SetUp set them to video, so later tests make
        // default bitmaps. This also runs when every test was skipped.
        al_set_new_bitmap_flags(0);
    }
    void SetUp() override {
        if (!display_asked()) {
            GTEST_SKIP() << "needs TIFF_LOADER_TEST_WITH_DISPLAY=1 and an X display";
        }
        ASSERT_NE(display_, nullptr) << "no OpenGL display";
        // Video bitmaps are made for the target's display, so the backbuffer is selected before
        // each test.
        al_set_target_backbuffer(display_);
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP);
    }

    static ALLEGRO_DISPLAY* display_;
};

ALLEGRO_DISPLAY* TiffLoaderVideoLayout::display_ = nullptr;

TEST_P(TiffLoaderVideoLayout, DecodesAsLibtiffDoesWhole) {
    check_layout(GetParam(), true);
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

// Both suites take the same table and names; the video suite's tests skip without a display.
INSTANTIATE_TEST_SUITE_P(Layouts, TiffLoaderLayout, testing::ValuesIn(tiff_writers::layout_table()),
                         layout_test_name);
INSTANTIATE_TEST_SUITE_P(Layouts, TiffLoaderVideoLayout,
                         testing::ValuesIn(tiff_writers::layout_table()), layout_test_name);

TEST(TiffLoader, LeavesTheCallersNewBitmapFormatAndFlags) {
    const fs::path good = write_file("good.tif", small_tiff());
    const fs::path cut =
        write_file("cut.tif", with_tag(small_tiff(), TIFFTAG_STRIPOFFSETS,
                                       static_cast<uint32_t>(small_tiff().size() - 16)));
    // Saved so the end of the test can restore them; the loop uses only EXPECT, so the restore is
    // always reached.
    const int default_format = al_get_new_bitmap_format();
    const int default_flags = al_get_new_bitmap_flags();
    const int format = ALLEGRO_PIXEL_FORMAT_RGB_565;
    // RGB_565 and linear filtering differ from the defaults, so any reset by the loader shows.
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
            // Masked, because Allegro may add flags of its own to the bitmap.
            EXPECT_EQ(al_get_bitmap_flags(bitmap.get()) & flags, flags);
            EXPECT_EQ(pixel(bitmap.get(), 7, 0), small_colour(7, 0));
        }
    }
    al_set_new_bitmap_format(default_format);
    al_set_new_bitmap_flags(default_flags);
}

}  // namespace
