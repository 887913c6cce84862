// Opening pictures of every kind, from a table of files written by
// make_pictures.py at test time, and the PNG writer read back by this
// program, by Pillow and by ImageMagick.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/import.h"
#include "imaging/png_writer.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

enum class Outcome { lossless, brought_in, refused };

struct Case {
    const char* file;
    Outcome outcome;
    // brought_in: the description; refused: a part of the reason.
    const char* text = "";
};

const Case CASES[] = {
    {"indexed.png", Outcome::lossless},
    {"indexed.gif", Outcome::lossless},
    {"indexed.bmp", Outcome::lossless},
    {"indexed.pcx", Outcome::lossless},
    {"high_entries.pcx", Outcome::lossless},
    {"depth1.png", Outcome::lossless},
    {"depth2.png", Outcome::lossless},
    {"depth4.png", Outcome::lossless},
    {"grey.png", Outcome::lossless},
    {"few_colours_rgb.png", Outcome::lossless},
    {"few_colours.bmp", Outcome::lossless},
    {"unused_transparency.png", Outcome::lossless},
    {"animated.gif", Outcome::lossless},
    {"photo.jpg", Outcome::brought_in, "1200x900, true colour"},
    {"jpeg_named.png", Outcome::brought_in, "1200x900, true colour"},
    {"true_colour.png", Outcome::brought_in, "true colour"},
    {"true_colour.tiff", Outcome::brought_in, "true colour"},
    {"true_colour.webp", Outcome::brought_in, "true colour"},
    {"deep.bmp", Outcome::brought_in, "640x400, true colour"},
    {"all_entries.pcx", Outcome::brought_in, "256 colours"},
    {"many_colours.png", Outcome::brought_in, "250 colours"},
    {"large.pcx", Outcome::brought_in, "640x480"},
    {"small.gif", Outcome::brought_in, "100x50"},
    {"small_animated.gif", Outcome::brought_in, "100x50, animated"},
    {"transparent.png", Outcome::brought_in, "true colour, transparent"},
    {"used_transparency.gif", Outcome::brought_in, "transparent"},
    {"one_pixel.png", Outcome::brought_in, "1x1"},
    {"long.png", Outcome::brought_in, "10000x10, true colour"},
    {"grey16.png", Outcome::brought_in, "64000 colours"},
    {"indexed_srgb.png", Outcome::lossless},
    {"camera_35mp.jpg", Outcome::brought_in, "7000x5000"},
    {"noisy.png", Outcome::brought_in, "true colour"},
    {"cut.png", Outcome::refused, "damaged or cut short"},
    {"cut.jpg", Outcome::refused, "damaged or cut short"},
    {"text.png", Outcome::refused, "not a picture of a kind this program opens"},
    {"empty.gif", Outcome::refused, "not a picture of a kind this program opens"},
    {"png_header_only.png", Outcome::refused, ""},
    // Refused by the size the header declares, in the program's words.
    {"bomb.png", Outcome::refused,
     "20000x20000 (400 megapixels) is too large: PNG pictures open up to 100 megapixels"},
    {"huge_side.png", Outcome::refused, "100000x1 is too large: 65500 pixels a side at most"},
    {"jpeg_240mp.jpg", Outcome::refused,
     "20000x12000 (240 megapixels) is too large: JPEG pictures open up to 200 megapixels"},
    {"progressive_190mp.jpg", Outcome::refused,
     "16000x11900 (190 megapixels) is too large: progressive JPEG pictures like it open up to "
     "112 megapixels"},
};

// The colour of every pixel.
std::vector<uint8_t> colours_of(const IndexedPicture& picture) {
    std::vector<uint8_t> rgb;
    rgb.reserve(3 * INDEXED_PIXELS);
    for (uint8_t entry : picture.pixels)
        rgb.insert(rgb.end(), picture.palette.begin() + 3 * entry,
                   picture.palette.begin() + 3 * entry + 3);
    return rgb;
}

// The fixtures' palette: entry i of every palette picture they write.
std::array<uint8_t, 3> fixture_entry(int i) {
    return {static_cast<uint8_t>((i * 37) % 256), static_cast<uint8_t>((i * 91 + 7) % 256),
            static_cast<uint8_t>((255 - i * 13) % 256)};
}
std::array<uint8_t, 3> entry(const IndexedPicture& picture, int i) {
    return {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
}

void expect_well_formed(const IndexedPicture& picture) {
    EXPECT_GE(picture.colours, 1);
    EXPECT_LE(picture.colours, INDEXED_COLOURS);
    EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(),
                            [&](uint8_t p) { return p < picture.colours; }));
}

class Pictures : public testing::Test {
public:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() /
                            ("caption_pictures_" + std::to_string(getpid())));
        const std::string command = "/usr/bin/python3 " MAKE_PICTURES " " + dir_->string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        library_ = new GraphicsLibrary;
    }
    static void TearDownTestSuite() {
        delete library_;
        fs::remove_all(*dir_);
        delete dir_;
    }

    static std::string path(const std::string& name) { return (*dir_ / name).string(); }
    static Result<OpenedPicture> open(const std::string& name) {
        const std::vector<uint8_t> bytes = read_file(path(name));
        return open_picture(*library_, name, bytes);
    }
    static IndexedPicture open_lossless(const std::string& name) {
        auto opened = open(name);
        if (!opened) ADD_FAILURE() << opened.problem().message();
        if (!opened || !std::holds_alternative<IndexedPicture>(*opened)) {
            ADD_FAILURE() << name << " did not open as it is";
            return {};
        }
        return std::get<IndexedPicture>(*opened);
    }
    static ForeignPicture open_foreign(const std::string& name) {
        auto opened = open(name);
        EXPECT_TRUE(opened && std::holds_alternative<ForeignPicture>(*opened)) << name;
        return std::get<ForeignPicture>(std::move(*opened));
    }

    static GraphicsLibrary& library() { return *library_; }

protected:
    static fs::path* dir_;
    static GraphicsLibrary* library_;
};
fs::path* Pictures::dir_ = nullptr;
GraphicsLibrary* Pictures::library_ = nullptr;

// The rows of the table with outcome open as their rows say; a picture to
// be brought in is brought in by framing. A bring-in is a row's costly
// part (seconds in the sanitizer build): the brought-in rows are split
// between two tests, one framing each, rows taking turns.
void check_rows(Outcome outcome, Framing framing = Framing::fit) {
    int brought_in_rows = 0;
    for (const Case& c : CASES) {
        if (c.outcome != outcome) continue;
        if (outcome == Outcome::brought_in &&
            (brought_in_rows++ % 2 == 0) != (framing == Framing::fit))
            continue;
        SCOPED_TRACE(c.file);
        auto opened = Pictures::open(c.file);
        if (c.outcome == Outcome::refused) {
            if (opened) {
                ADD_FAILURE() << "opened";
                continue;
            }
            EXPECT_EQ(opened.problem().what, "cannot open");
            EXPECT_EQ(opened.problem().file, c.file);
            EXPECT_NE(opened.problem().why.find(c.text), std::string::npos) << opened.problem().why;
            continue;
        }
        if (!opened) {
            ADD_FAILURE() << opened.problem().message();
            continue;
        }
        if (c.outcome == Outcome::lossless) {
            if (!std::holds_alternative<IndexedPicture>(*opened)) {
                ADD_FAILURE() << "to be brought in: "
                              << describe_picture(std::get<ForeignPicture>(*opened).facts());
                continue;
            }
            const auto& picture = std::get<IndexedPicture>(*opened);
            expect_well_formed(picture);
            EXPECT_EQ(colours_of(picture), read_file(Pictures::path(std::string(c.file) + ".rgb")));
            continue;
        }
        if (!std::holds_alternative<ForeignPicture>(*opened)) {
            ADD_FAILURE() << "opened as it is";
            continue;
        }
        const auto& foreign = std::get<ForeignPicture>(*opened);
        EXPECT_EQ(describe_picture(foreign.facts()), c.text);
        auto brought = bring_in(Pictures::library(), foreign, framing);
        EXPECT_TRUE(brought) << brought.problem().message();
        if (brought) expect_well_formed(*brought);
    }
}

TEST_F(Pictures, LosslessRowsOpenPixelForPixel) { check_rows(Outcome::lossless); }
TEST_F(Pictures, RefusedRowsSayWhy) { check_rows(Outcome::refused); }
TEST_F(Pictures, BroughtInRowsComeInByFit) { check_rows(Outcome::brought_in, Framing::fit); }
TEST_F(Pictures, BroughtInRowsComeInByFill) { check_rows(Outcome::brought_in, Framing::fill); }

TEST_F(Pictures, PaletteEntriesKeepTheirPlacesWhereTheyFit) {
    for (const char* name : {"indexed.png", "indexed.pcx", "indexed.bmp"}) {
        SCOPED_TRACE(name);
        const IndexedPicture picture = open_lossless(name);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(entry(picture, i), fixture_entry(i)) << "entry " << i;
    }
    // Entries 156 to 239 stay; 240 to 255 take the free entries from 0 on.
    const IndexedPicture high = open_lossless("high_entries.pcx");
    for (int i = 156; i < 240; ++i) EXPECT_EQ(entry(high, i), fixture_entry(i)) << "entry " << i;
    for (int i = 240; i < 256; ++i)
        EXPECT_EQ(entry(high, i - 240), fixture_entry(i)) << "entry " << i;
    EXPECT_EQ(high.colours, 240);
}

TEST_F(Pictures, FitFillsTheMarginWithBlackAndFillCutsTheOverflow) {
    const ForeignPicture long_one = open_foreign("long.png");
    auto fit = bring_in(*library_, long_one, Framing::fit);
    ASSERT_TRUE(fit);
    // 10000x10 at 320 across is one row high, in the middle; the rest is
    // the margin, black, in an entry of its own that the row does not use.
    const auto rgb = colours_of(*fit);
    const auto colour_at = [&](int x, int y) {
        const size_t at = 3 * static_cast<size_t>(y * INDEXED_WIDTH + x);
        return std::vector<uint8_t>(rgb.begin() + static_cast<long>(at),
                                    rgb.begin() + static_cast<long>(at) + 3);
    };
    const int row = (INDEXED_HEIGHT - 1) / 2;
    for (int y = 0; y < INDEXED_HEIGHT; ++y)
        for (int x = 0; x < INDEXED_WIDTH; ++x)
            if (y == row)
                EXPECT_NE(fit->pixels[static_cast<size_t>(y * INDEXED_WIDTH + x)], 0) << x;
            else
                EXPECT_EQ(colour_at(x, y), std::vector<uint8_t>(3, 0)) << x << "," << y;
    EXPECT_NE(colour_at(0, 99), colour_at(319, 99));
    // Fill shows the middle 16x10 pixels enlarged over the whole picture: no
    // two corners alike.
    auto fill = bring_in(*library_, long_one, Framing::fill);
    ASSERT_TRUE(fill);
    EXPECT_NE(fill->pixels.front(), fill->pixels.back());
}

TEST_F(Pictures, TransparencyShowsOverBlack) {
    // Fully transparent along the top, opaque along the bottom.
    auto brought = bring_in(*library_, open_foreign("transparent.png"), Framing::fill);
    ASSERT_TRUE(brought);
    const auto rgb = colours_of(*brought);
    for (size_t i = 0; i < 3 * INDEXED_WIDTH; ++i) EXPECT_LT(rgb[i], 8) << i;
    EXPECT_GT(*std::max_element(rgb.end() - 3 * INDEXED_WIDTH, rgb.end()), 100);
}

// The mean colour of the middle half (each way) of the area of a 320x200
// picture split into columns x rows areas, the index-th of them left to
// right, top down: dithering averages out, edges stay out.
std::array<int, 3> mean_colour(const IndexedPicture& picture, int columns, int rows, int index) {
    const int width = INDEXED_WIDTH / columns, height = INDEXED_HEIGHT / rows;
    const int left = index % columns * width + width / 4,
              top = index / columns * height + height / 4;
    std::array<long, 3> sum{};
    for (int y = top; y < top + height / 2; ++y)
        for (int x = left; x < left + width / 2; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += picture.palette[3 * picture.pixels[y * INDEXED_WIDTH + x] + c];
    const long count = (width / 2) * (height / 2);
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
            static_cast<int>(sum[2] / count)};
}

// Each area's colour against want (columns x rows areas of 3 bytes each),
// to within what the file's coding and the reduction take.
void expect_areas(const IndexedPicture& picture, int columns, int rows,
                  const std::vector<uint8_t>& want) {
    constexpr int CLOSE = 8;
    ASSERT_EQ(want.size(), static_cast<size_t>(3 * columns * rows));
    for (int i = 0; i < columns * rows; ++i) {
        const std::array<int, 3> got = mean_colour(picture, columns, rows, i);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[static_cast<size_t>(3 * i + c)], CLOSE)
                << "area " << i << " channel " << c;
    }
}

// Pictures of colour patches stored in other colour spaces come in with
// the patches' sRGB colours: CMYK (inverted as Adobe stores it, plain
// without Adobe's marker as libjpeg writes it, in TIFF, as YCCK) and colour profiles (wider RGB
// spaces, a grey of 16 bits).
TEST_F(Pictures, ColoursComeInAsTheirSrgbColours) {
    const struct {
        const char* file;
        const char* colours;
    } rows[] = {
        {"cmyk.jpg", "patches.rgb"},         {"cmyk_plain.jpg", "patches.rgb"},
        {"cmyk.tif", "patches.rgb"},         {"ycck.jpg", "patches.rgb"},
        {"adobe_rgb.png", "patches.rgb"},    {"display_p3.jpg", "patches.rgb"},
        {"srgb_profile.jpg", "patches.rgb"}, {"grey16_gamma18.png", "grey_patches.rgb"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        auto brought = bring_in(*library_, open_foreign(row.file), Framing::fill);
        ASSERT_TRUE(brought) << brought.problem().message();
        expect_areas(*brought, 4, 2, read_file(path(row.colours)));
    }
}

// Each of the eight orientations, and TIFF's own tag: the upright size is
// the one told, and the quadrants come in where they belong.
void expect_upright(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ForeignPicture turned = Pictures::open_foreign(file);
        EXPECT_EQ(turned.facts().width, 64);
        EXPECT_EQ(turned.facts().height, 40);
        EXPECT_EQ(describe_picture(turned.facts()).substr(0, 5), "64x40");
        auto brought = bring_in(Pictures::library(), turned, Framing::fill);
        ASSERT_TRUE(brought) << brought.problem().message();
        expect_areas(*brought, 2, 2, read_file(Pictures::path("quadrants.rgb")));
    }
}

// Split in two: a bring-in takes seconds in the sanitizer build.
TEST_F(Pictures, PicturesStoredMirroredOrHalfTurnedComeInUpright) {
    expect_upright(
        {"orientation1.jpg", "orientation2.jpg", "orientation3.jpg", "orientation4.jpg"});
}
TEST_F(Pictures, PicturesStoredQuarterTurnedComeInUpright) {
    expect_upright({"orientation5.jpg", "orientation6.jpg", "orientation7.jpg", "orientation8.jpg",
                    "orientation6.tif"});
}

// The library's warnings (twenty here, one a damaged chunk) are not printed.
TEST_F(Pictures, TheLibrarysWarningsAreNotPrinted) {
    testing::internal::CaptureStderr();
    const ForeignPicture noisy = open_foreign("noisy.png");
    EXPECT_TRUE(bring_in(*library_, noisy, Framing::fit));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Pictures, ABombIsRefusedWithoutItsMemory) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(open("bomb.png"));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Its 400 million pixels would take 3.2 GB in the library.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
}

// A PNG the writer makes reads back with the same colour at every pixel in
// this program, Pillow and ImageMagick, at 8 bits a pixel.
TEST_F(Pictures, WrittenPngReadsBackTheSameEverywhere) {
    for (const char* source : {"indexed.gif", "depth1.png", "photo.jpg"}) {
        SCOPED_TRACE(source);
        auto opened = open(source);
        ASSERT_TRUE(opened);
        IndexedPicture picture;
        if (auto* lossless = std::get_if<IndexedPicture>(&*opened))
            picture = *lossless;
        else
            picture = *bring_in(*library_, std::get<ForeignPicture>(*opened), Framing::fit);
        const std::string out = path("written.png");
        {
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(out.c_str(), "wb"),
                                                                 std::fclose);
            ASSERT_TRUE(file);
            ASSERT_TRUE(write_png(file.get(), picture));
        }
        const IndexedPicture again = open_lossless("written.png");
        EXPECT_EQ(colours_of(again), colours_of(picture));
        EXPECT_EQ(again.pixels, picture.pixels);

        const std::string pillow = path("pillow.rgb"), magick = path("magick.rgb");
        const std::string read_with_pillow =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; "
            "i = Image.open(sys.argv[1]); assert i.mode == 'P'; "
            "open(sys.argv[2], 'wb').write(i.convert('RGB').tobytes())\" " +
            out + " " + pillow;
        ASSERT_EQ(std::system(read_with_pillow.c_str()), 0);
        EXPECT_EQ(read_file(pillow), colours_of(picture));
        const std::string read_with_magick = "/usr/bin/convert " + out + " -depth 8 rgb:" + magick;
        ASSERT_EQ(std::system(read_with_magick.c_str()), 0);
        EXPECT_EQ(read_file(magick), colours_of(picture));
    }
}

TEST(PictureKinds, AreToldByTheirFirstBytes) {
    const struct {
        std::vector<uint8_t> head;
        std::optional<PictureKind> kind;
    } heads[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, PictureKind::png},
        {{'G', 'I', 'F', '8', '9', 'a'}, PictureKind::gif},
        {{'G', 'I', 'F', '8', '7', 'a'}, PictureKind::gif},
        {{0xff, 0xd8, 0xff, 0xe0}, PictureKind::jpeg},
        {{'I', 'I', '*', 0}, PictureKind::tiff},
        {{'M', 'M', 0, '*'}, PictureKind::tiff},
        {{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, PictureKind::webp},
        {{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}, std::nullopt},
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}, PictureKind::bmp},
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0}, std::nullopt},
        {{'B', 'M', 'W', ' ', 'i', 's'}, std::nullopt},
        {{10, 5, 1, 8}, PictureKind::pcx},
        {{10, 5, 1, 3}, std::nullopt},
        {{10, 1, 1, 8}, std::nullopt},
        {{0x89, 'P', 'N'}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& h : heads)
        EXPECT_EQ(identify_picture(h.head), h.kind) << testing::PrintToString(h.head);
}

// The library's state is the process's: a second owner finds it started.
TEST_F(Pictures, ASecondLibraryObjectOpensPicturesToo) {
    GraphicsLibrary second;
    const std::vector<uint8_t> bytes = read_file(path("small.gif"));
    auto opened = open_picture(second, "small.gif", bytes);
    ASSERT_TRUE(opened) << opened.problem().message();
    EXPECT_TRUE(bring_in(second, std::get<ForeignPicture>(*opened), Framing::fit));
}

TEST(PictureLibrary, AMissingLibraryIsAProblemEveryTime) {
    GraphicsLibrary missing("libno-such-picture-library.so.9");
    for (int i = 0; i < 2; ++i) {
        auto opened = open_picture(
            missing, "a.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.problem().why.find("libno-such-picture-library.so.9"), std::string::npos)
            << opened.problem().message();
    }
}

}   // namespace
