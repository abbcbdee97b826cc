// The renderer drawn into a headless 640x960 surface (one design unit per pixel) and read back: where each
// quad lands, how it is flipped, turned, scaled, coloured and blended, where text starts, and the digit
// strips.
#include "graphics/GraphicsGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PixelFont.h"
#include "data/OutputStream.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/PngDecoder.h"
#include "graphics/FontGL.h"
#include "graphics/FontWriter.h"
#include "graphics/TextureGL.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"

namespace {

constexpr int kWidth = testworld::kWidth;
constexpr int kHeight = testworld::kHeight;

using readback::Rect;
using readback::Rgba;

// A solid image, or one whose four quadrants have their own colours (to see flips and turns).
std::vector<unsigned char> quadrants(int w, int h, Rgba leftTop, Rgba rightTop, Rgba leftBottom,
                                     Rgba rightBottom) {
    // Rows go in top first, four bytes to a pixel in the order red, green, blue, alpha. The halves
    // come from integer division, so with an odd size the right and bottom quadrants get the extra
    // column or row: w = 5 gives 2 columns on the left and 3 on the right.
    std::vector<unsigned char> pixels;
    for (int row = 0; row < h; ++row) {  // top row first
        for (int column = 0; column < w; ++column) {
            const bool top = row < h / 2;
            const bool left = column < w / 2;
            const Rgba c = top ? (left ? leftTop : rightTop) : (left ? leftBottom : rightBottom);
            pixels.insert(pixels.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a)});
        }
    }
    return pixels;
}

const Rgba kRed{255, 0, 0};
const Rgba kGreen{0, 255, 0};
const Rgba kBlue{0, 0, 255};
const Rgba kWhite{255, 255, 255};
const Rgba kBlack{0, 0, 0};

// Gives each test a black surface, a folder of its own, and owners for the textures and the font
// it makes. Tests hold plain pointers to these objects; a texture stays valid until TearDown(),
// because the vector only grows before that and moving a unique_ptr does not move what it owns.
class Renderer : public testworld::WorldTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp() returns only from that function. The macro makes
        // this one return too, so nothing below runs without a surface.
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        scratch_ = std::filesystem::path(QUARVEL_BINARY_DIR) / "graphics-scratch" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by a run that was cut short are removed before the folder is made again. The
        // folder is named after the test without its suite, so tests in different fixtures need
        // different names if they are to run side by side.
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        clear();
    }

    void TearDown() override {
        // The renderer's font is static state and would outlive the fixture that owns the font
        // object, so it is unset first. The textures are then released while the base fixture is
        // still up.
        GraphicsGL::setFont(nullptr);
        textures_.clear();
        WorldTest::TearDown();
        std::filesystem::remove_all(scratch_);
    }

    static void clear() {
        // On black, a blended colour reads back as its own share alone: 255 at half opacity gives
        // about 128. Only the pixels are reset here. The renderer's colour, blend function and
        // last quad carry over to the next draw, and several tests below depend on that.
        glClearColor(0, 0, 0, 1);
        // Flushing before glClear() means that quads the renderer may still hold are drawn and
        // then wiped, instead of turning up in the next picture.
        GraphicsGL::flush();
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Takes the same route as a real image: the pixels are written to a PNG and TextureGL loads
    // that file. The file name uses the count of textures so far, so no two textures of one test
    // share a file. The fixture keeps ownership of the result.
    TextureGL* texture(int w, int h, const std::vector<unsigned char>& rgba) {
        const std::string path = (scratch_ / ("t" + std::to_string(textures_.size()) + ".png")).string();
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_TRUE(engine::PngDecoder::writeRgba(path, w, h, rgba.data()));
        textures_.push_back(std::make_unique<TextureGL>(path.c_str()));
        EXPECT_EQ(textures_.back()->getWidth(), w);
        return textures_.back().get();
    }
    TextureGL* solid(int w, int h, Rgba c) { return texture(w, h, quadrants(w, h, c, c, c, c)); }

    static Rgba pixel(int x, int y) { return readback::pixel(x, y); }
    static Rect inked() { return readback::inked(kWidth, kHeight); }

    // A font of 16-pixel glyphs, line height 20, font size 24: "A" is inked in columns 0..9 of every row,
    // "B" only in its top row, at columns 0..3; the space is blank.
    FontGL* testFont() {
        OutputStream out;
        out.writeInt(16);
        out.writeChar(24);
        out.writeChar(10);
        // The number of glyphs that follow; it has to match the calls to glyph() below.
        out.writeInt(3);
        const auto glyph = [&out](int code, const std::vector<unsigned char>& bottomUpRows) {
            out.writeInt(code);
            out.writeShort(0);
            // The size of the bitmap in bytes: 16 rows of 16 pixels at one bit each are 16 * 2 =
            // 32. The rows passed in must add up to that.
            out.writeShort(32);
            for (const unsigned char byte : bottomUpRows) {
                out.writeChar(byte);
            }
        };
        std::vector<unsigned char> a;
        for (int row = 0; row < 16; ++row) {
            // The highest bit is the leftmost pixel: 0xFF 0xC0 is ten ones followed by six zeros,
            // which inks columns 0 to 9.
            a.insert(a.end(), {0xFF, 0xC0});
        }
        std::vector<unsigned char> b(32, 0);
        // Two bytes make a row, so row 15 starts at byte 30. 0xF0 sets its first four pixels,
        // columns 0 to 3.
        b[30] = 0xF0;  // the last row stored is the glyph's top row
        glyph('A', a);
        glyph('B', b);
        glyph(' ', std::vector<unsigned char>(32, 0));
        const std::string path = (scratch_ / "test.omfd").string();
        std::vector<char> bytes(static_cast<size_t>(out.getSize()));
        out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // The file is closed before FontGL opens it by name; until then the bytes may still sit in
        // the stdio buffer.
        std::fclose(file);
        font_ = std::make_unique<FontGL>(path.c_str());
        return font_.get();
    }

    std::filesystem::path scratch_;
    std::vector<std::unique_ptr<TextureGL>> textures_;
    std::unique_ptr<FontGL> font_;
};

// Rectangles are left, bottom, right, top, with y growing upwards and the last two exclusive. For
// anchor 5, the centre, the 100 x 50 image starts at 200 - 50 = 150 and 300 - 25 = 275. For anchor
// 2, the top right corner, it starts at 200 - 100 = 100 and 300 - 50 = 250.
TEST_F(Renderer, EachAnchorPutsItsPointOfTheImageOnTheReferencePoint) {
    TextureGL* image = solid(100, 50, kWhite);
    struct Case {
        int anchor;
        Rect covered;
    };
    for (const Case& c : {Case{0, {200, 300, 300, 350}},
                          {1, {100, 300, 200, 350}},
                          {2, {100, 250, 200, 300}},
                          {3, {200, 250, 300, 300}},
                          {4, {150, 300, 250, 350}},
                          {5, {150, 275, 250, 325}},
                          {6, {150, 250, 250, 300}},
                          {7, {200, 275, 300, 325}},
                          {8, {100, 275, 200, 325}}}) {
        SCOPED_TRACE(c.anchor);
        clear();
        GraphicsGL::drawTexture(image, 200, 300, c.anchor);
        EXPECT_EQ(inked(), c.covered);
    }

    // An anchor outside the table keeps the previous quad, wherever the new reference point is.
    clear();
    // The quad that comes out again is that of anchor 8, the last case of the loop, so a case
    // added after it changes the rectangle expected here.
    GraphicsGL::drawTexture(image, 500, 700, 42);
    EXPECT_EQ(inked(), (Rect{100, 275, 200, 325}));
}

TEST_F(Renderer, FlipsMirrorTheImageInsideTheSameRectangle) {
    // Four different colours make each flip give a different picture. With y upwards, the top half
    // of the image lies at y 120 to 140, so the four points read below are the centres of the
    // quadrants.
    TextureGL* image = texture(40, 40, quadrants(40, 40, kRed, kGreen, kBlue, kWhite));
    struct Case {
        int flip;
        Rgba leftTop, rightTop, leftBottom, rightBottom;
    };
    // Flip 1 swaps left and right, 2 swaps top and bottom, and 3 does both. The order of the cases
    // matters: flip 7 expects the picture of flip 3 only because it comes straight after it.
    for (const Case& c : {Case{0, kRed, kGreen, kBlue, kWhite},
                          {1, kGreen, kRed, kWhite, kBlue},
                          {2, kBlue, kWhite, kRed, kGreen},
                          {3, kWhite, kBlue, kGreen, kRed},
                          // An unknown flip keeps the coordinates of the draw before it.
                          {7, kWhite, kBlue, kGreen, kRed}}) {
        SCOPED_TRACE(c.flip);
        clear();
        gltfcb p;
        p.flip = c.flip;
        GraphicsGL::drawTexture(image, 100, 100, p, GraphicsGL::BOTTOM_LEFT);
        EXPECT_EQ(inked(), (Rect{100, 100, 140, 140}));
        EXPECT_EQ(pixel(110, 130), c.leftTop);
        EXPECT_EQ(pixel(130, 130), c.rightTop);
        EXPECT_EQ(pixel(110, 110), c.leftBottom);
        EXPECT_EQ(pixel(130, 110), c.rightBottom);
    }
}

TEST_F(Renderer, RotationAndScaleActAboutTheReferencePoint) {
    TextureGL* image = texture(100, 50, quadrants(100, 50, kRed, kGreen, kBlue, kWhite));

    gltfcb turned;
    // The angle is in degrees. An offset (x, y) from the pivot goes to (-y, x), so the far corner
    // (100, 50) lands at (200 - 50, 300 + 100) = (150, 400).
    turned.rotateZ = 90;
    GraphicsGL::drawTexture(image, 200, 300, turned, GraphicsGL::BOTTOM_LEFT);
    // A quarter turn counter-clockwise about (200, 300): the bottom edge now runs up the right side.
    EXPECT_EQ(inked(), (Rect{150, 300, 200, 400}));
    EXPECT_EQ(pixel(190, 310), kBlue) << "bottom-left stays at the pivot";
    EXPECT_EQ(pixel(190, 390), kWhite) << "bottom-right is now at the top";
    // Traced back, (160, 310) is the offset (-40, 10), which was (10, 40) before the turn: the top
    // left quadrant.
    EXPECT_EQ(pixel(160, 310), kRed);

    clear();
    gltfcb doubled;
    doubled.scaleX = 2;
    doubled.scaleY = 2;
    // With the centre as reference point the image grows evenly on all sides. It becomes 200 x
    // 100, so it reaches 100 to the left and right of x = 200 and 50 above and below y = 300.
    GraphicsGL::drawTexture(image, 200, 300, doubled, GraphicsGL::CENTER);
    EXPECT_EQ(inked(), (Rect{100, 250, 300, 350}));
}

TEST_F(Renderer, ColourMultipliesTheTextureAndAlphaBlendsOverWhatIsThere) {
    TextureGL* image = solid(20, 20, kWhite);
    gltfcb p;
    p.red = 1;
    p.green = 0.5f;
    p.blue = 0;
    p.alpha = 0.5f;
    GraphicsGL::drawTexture(image, 10, 10, p, GraphicsGL::BOTTOM_LEFT);
    const Rgba seen = pixel(15, 15);
    // Over black, each channel is texture * colour * alpha: red 255 * 1 * 0.5 = 127.5 and green
    // 255 * 0.5 * 0.5 = 63.75. The margin of 1 allows for either way of rounding.
    EXPECT_NEAR(seen.r, 128, 1);
    EXPECT_NEAR(seen.g, 64, 1);
    EXPECT_EQ(seen.b, 0);

    GraphicsGL::setColor(255, 0, 0, 128);
    EXPECT_FLOAT_EQ(GraphicsGL::colorPoint[0], 1.0f);
    // setColor() takes 0 to 255 and stores fractions of 255, so the alpha in the last element is
    // 128 / 255 = 0.50196.
    EXPECT_NEAR(GraphicsGL::colorPoint[15], 0.50196f, 1e-5);
}

TEST_F(Renderer, AdditiveBlendBrightensAndAnUnknownModeKeepsIt) {
    // A grey of 60 leaves room for three layers, 60 + 60 + 60 = 180, before a channel would clip
    // at 255. The surface is not cleared between the draws, because each step adds to the one
    // before.
    TextureGL* image = solid(20, 20, Rgba{60, 60, 60});
    gltfcb glow;
    glow.blend = GraphicsGL::BLEND_ADD;
    GraphicsGL::drawTexture(image, 10, 10, glow, GraphicsGL::BOTTOM_LEFT);
    GraphicsGL::drawTexture(image, 20, 10, glow, GraphicsGL::BOTTOM_LEFT);
    // The quads cover x 10 to 30 and 20 to 40. x = 15 is under the first alone, x = 25 under both.
    EXPECT_EQ(pixel(15, 15).r, 60);
    EXPECT_EQ(pixel(25, 15).r, 120) << "overlap adds";
    gltfcb other;
    other.blend = 4;
    // This draw has to follow an additive one: the result shows the blend function left set by the
    // draw before, not one that belongs to mode 4.
    GraphicsGL::drawTexture(image, 20, 10, other, GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(pixel(25, 15).r, 180) << "mode 4 keeps the additive function";

    // Mode 0 is ordinary transparency again: an opaque draw covers.
    GraphicsGL::drawTexture(image, 20, 10, gltfcb(), GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(pixel(25, 15).r, 60);
}

TEST_F(Renderer, FillRectCoversItsRectangleInTheCurrentColour) {
    GraphicsGL::setColor(0, 0, 255, 255);
    // The arguments are left, bottom, width and height, so the right edge is 30 + 50 = 80 and the
    // top edge 40 + 20 = 60.
    GraphicsGL::fillRect(30, 40, 50, 20);
    EXPECT_EQ(inked(), (Rect{30, 40, 80, 60}));
    EXPECT_EQ(pixel(50, 50), kBlue);

    // Half-transparent green over the blue.
    GraphicsGL::setColor(0, 255, 0, 128);
    GraphicsGL::fillRect(30, 40, 10, 10);
    const Rgba mixed = pixel(35, 45);
    // Green brings 255 * 128 / 255 = 128, and the blue below keeps the remaining 127 / 255 of its
    // 255.
    EXPECT_NEAR(mixed.g, 128, 1);
    EXPECT_NEAR(mixed.b, 127, 1);
}

TEST_F(Renderer, DrawStringStartsWhereItsAnchorSays) {
    GraphicsGL::setFont(testFont());
    GraphicsGL::setColor(255, 255, 255, 255);
    // Horizontally the whole string is measured: "AAA" is 30 wide, so anchor 5 starts it at 300 -
    // 15 = 285. Vertically the line height counts, not the ink: 400 - 20 / 2 = 390, and the 16
    // rows of ink end at 406. With anchor 3 the text lands at (0, 0), away from the reference
    // point.
    struct Case {
        const char* text;
        int anchor;
        Rect covered;
    };
    // "A" advances 10 and inks a 10 x 16 block; line height 20.
    for (const Case& c : {Case{"AA", 0, {300, 400, 320, 416}},
                          {"AA", 1, {280, 400, 300, 416}},
                          {"AA", 4, {290, 400, 310, 416}},
                          {"A", 5, {295, 390, 305, 406}},
                          {"AAA", 5, {285, 390, 315, 406}},
                          {"A", 7, {300, 390, 310, 406}},
                          {"A", 8, {290, 390, 300, 406}},
                          {"AA", 3, {0, 0, 20, 16}}}) {
        SCOPED_TRACE(std::string(c.text) + " anchor " + std::to_string(c.anchor));
        clear();
        GraphicsGL::drawString(c.text, 300, 400, c.anchor);
        EXPECT_EQ(inked(), c.covered);
    }

    // A glyph is drawn upright: "B"'s only ink is its top row.
    clear();
    GraphicsGL::drawString("B", 300, 400, GraphicsGL::BOTTOM_LEFT);
    // The top row of a 16-pixel glyph that stands on y = 400 is 400 + 15 = 415, and a glyph drawn
    // upside down would have its ink at 400 instead.
    EXPECT_EQ(inked(), (Rect{300, 415, 304, 416}));

    clear();
    GraphicsGL::drawString("", 300, 400, GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(inked(), Rect{});
    GraphicsGL::setFont(nullptr);
    GraphicsGL::drawString("AA", 300, 400, GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(inked(), Rect{}) << "no font, no text";
}

TEST_F(Renderer, TextTakesTheCurrentColourWhichATextureDrawResetsToWhite) {
    GraphicsGL::setFont(testFont());
    GraphicsGL::setColor(255, 0, 0, 128);
    GraphicsGL::drawString("A", 100, 100, GraphicsGL::BOTTOM_LEFT);
    const Rgba halfRed = pixel(105, 105);
    EXPECT_NEAR(halfRed.r, 128, 1);
    EXPECT_EQ(halfRed.g, 0);

    // The texture is drawn far from the letters, so only its effect on the current colour can
    // reach the pixels read below.
    GraphicsGL::drawTexture(solid(4, 4, kGreen), 500, 500, GraphicsGL::BOTTOM_LEFT);
    GraphicsGL::drawString("A", 200, 100, GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(pixel(205, 105), kWhite);

    // A textured draw with a colour leaves that colour behind for the text.
    gltfcb blue;
    blue.red = 0;
    blue.green = 0;
    GraphicsGL::drawTexture(solid(4, 4, kWhite), 500, 500, blue, GraphicsGL::BOTTOM_LEFT);
    GraphicsGL::drawString("A", 300, 100, GraphicsGL::BOTTOM_LEFT);
    EXPECT_EQ(pixel(305, 105), kBlue);
}

// Adds a strip of digit images to the renderer fixture. Each image has its own colour, so a single
// pixel tells which one was drawn.
class NumberStrip : public Renderer {
protected:
    // Seventeen 10 x 20 images, image i coloured (10 i, 255 - 10 i, 7).
    std::vector<TextureGL*> strip() {
        // Util::askToIndex() yields indices up to 16, so a strip needs 17 images. The textures
        // belong to the fixture; the vector only lists them.
        std::vector<TextureGL*> images;
        for (int i = 0; i < 17; ++i) {
            images.push_back(solid(10, 20, colourOf(i)));
        }
        return images;
    }
    // The highest index gives 10 * 16 = 160 and 255 - 160 = 95, so both channels stay within a
    // byte.
    static Rgba colourOf(int i) { return {10 * i, 255 - 10 * i, 7}; }
};

TEST_F(NumberStrip, EachCharacterPicksItsImage) {
    struct Case {
        int ch;
        int index;
    };
    // A character without an image of its own gets index 0 and so shows up as the digit zero. That
    // holds for a space and for -1 as well.
    for (const Case c : {Case{'0', 0},
                         {'7', 7},
                         {'9', 9},
                         {'/', 10},
                         {':', 11},
                         {'$', 12},
                         {'x', 13},
                         {'.', 14},
                         {',', 15},
                         {'+', 16},
                         {'a', 0},
                         {'X', 0},
                         {' ', 0},
                         {-1, 0}}) {
        EXPECT_EQ(Util::askToIndex(c.ch), c.index) << c.ch;
    }

    const std::vector<TextureGL*> images = strip();
    EXPECT_EQ(Util::drawNumber(images, "12/34a", 1.0f, 1.0f, 100, 100, GraphicsGL::BOTTOM_LEFT, 0), 60);
    // '/' picks image 10, and the unknown 'a' falls back to image 0 but still takes up its 10
    // units, which makes the width 6 * 10 = 60.
    const int expected[] = {1, 2, 10, 3, 4, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixel(105 + 10 * i, 110), colourOf(expected[i])) << "character " << i;
    }
}

TEST_F(NumberStrip, TheNumberAsAWholeHonoursFourAnchors) {
    const std::vector<TextureGL*> images = strip();
    struct Case {
        int anchor;
        Rect covered;
    };
    // "123" is 30 wide and 20 high.
    for (const Case& c : {Case{0, {300, 400, 330, 420}},
                          {1, {270, 400, 300, 420}},
                          {4, {285, 400, 315, 420}},
                          {5, {285, 390, 315, 410}},
                          {7, {300, 390, 330, 410}},
                          {3, {300, 400, 330, 420}},
                          {8, {300, 400, 330, 420}}}) {
        SCOPED_TRACE(c.anchor);
        clear();
        // The anchor places the whole number: with 5 it starts at 300 - 30 / 2 = 285 and 400 - 20
        // / 2 = 390. Anchors 3 and 8 are not supported here and give the same place as 0. The
        // returned width does not depend on the anchor.
        EXPECT_EQ(Util::drawNumber(images, "123", 1.0f, 1.0f, 300, 400, c.anchor, 0), 30);
        EXPECT_EQ(inked(), c.covered);
    }
}

TEST_F(NumberStrip, ScaleSpacingAndOpacity) {
    const std::vector<TextureGL*> images = strip();
    // Each term is int(10 * 1.5 + int(-6 * 1.5)) = int(15 - 9) = 6.
    EXPECT_EQ(Util::getNumberWidth(images, "1234", 1.5f, -6), 24);
    EXPECT_EQ(Util::getNumberWidth(images, "", 1.5f, -6), 0);

    // The spacing is scaled too: each digit advances 10 * 2 + 2 * 2 = 24. The returned 48 includes
    // the gap after the last digit, while the ink ends at 100 + 24 + 20 = 144.
    EXPECT_EQ(Util::drawNumber(images, "11", 2.0f, 0.5f, 100, 100, GraphicsGL::BOTTOM_LEFT, 2), 48);
    EXPECT_EQ(inked(), (Rect{100, 100, 144, 140})) << "two 20 x 40 images 24 apart";
    EXPECT_NEAR(pixel(110, 120).g, (255 - 10) / 2, 1);

    clear();
    EXPECT_EQ(Util::drawNumber(images, "", 1.0f, 1.0f, 100, 100, GraphicsGL::BOTTOM_LEFT, 0), 0);
    EXPECT_EQ(inked(), Rect{});
}

// What a player would see of the renderer on its own: panels, a turned picture, text in a bitmap font and
// a score from a digit strip, written to build/screenshots/renderer-demo.png.
TEST_F(Renderer, ScreenshotOfADemoFrame) {
    FontWriter writer(16, 24, 8);
    for (const auto& glyph : pixelGlyphs()) {
        writer.add(FontGlyph::fromText(glyph.first, 0, pixelGlyph16(glyph.first)));
    }
    const std::string fontPath = (scratch_ / "pixel.omfd").string();
    // ASSERT, because the font loaded next is read from this very file.
    ASSERT_TRUE(writer.writeFile(fontPath));
    FontGL font(fontPath.c_str());
    GraphicsGL::setFont(&font);

    // The strip's digits are the font's, in gold on a dark shadow, 14 x 20 each.
    std::vector<TextureGL*> digits;
    for (const char ch : std::string("0123456789")) {
        const std::vector<std::string> rows = pixelGlyph16(ch);
        std::vector<unsigned char> rgba;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 14; ++x) {
                const int gy = y - 2;
                // The 16 glyph rows sit in the 20 image rows with 2 free above and below, and the
                // 14 columns are glyph columns 1 to 14. The range test on gy has to come first,
                // since a negative gy would turn into a huge index.
                const bool ink =
                    gy >= 0 && gy < 16 && rows[static_cast<size_t>(gy)][static_cast<size_t>(x + 1)] == '#';
                // The gold darkens downwards: green is 222 in the first glyph row (y = 2) and 162
                // in the last (y = 17).
                const int green = 230 - 4 * y;
                const std::vector<int> colour =
                    ink ? std::vector<int>{255, green, 40, 255} : std::vector<int>{60, 30, 10, 0};
                for (const int channel : colour) {
                    rgba.push_back(static_cast<unsigned char>(channel));
                }
            }
        }
        digits.push_back(texture(14, 20, rgba));
    }
    // Util::drawNumber() works with strips of 17 images. The score has only digits in it, so the
    // copies of the zero fill the list without being drawn.
    while (digits.size() < 17) {
        digits.push_back(digits.front());
    }

    // The frame is built from back to front, since each draw blends over what is already there.
    GraphicsGL::setColor(34, 52, 104, 255);
    GraphicsGL::fillRect(0, 0, kWidth, kHeight);
    GraphicsGL::setColor(250, 196, 64, 255);
    GraphicsGL::fillRect(40, 740, 560, 140);
    GraphicsGL::setColor(255, 255, 255, 72);
    GraphicsGL::fillRect(80, 180, 480, 420);
    // A picture turned by 15 degrees, with two smaller copies glowing over it.
    TextureGL* picture = texture(160, 160, quadrants(160, 160, kRed, kGreen, kBlue, kWhite));
    gltfcb turned;
    turned.rotateZ = 15.0f;
    GraphicsGL::drawTexture(picture, 320, 390, turned, GraphicsGL::CENTER);
    for (int i = 1; i <= 2; ++i) {
        gltfcb glow;
        glow.blend = GraphicsGL::BLEND_ADD;
        glow.alpha = 0.35f;
        // The copies are turned by 45 and 75 degrees and scaled to 0.75 and 0.5. All share the
        // centre (320, 390), the point that rotation and scale act about.
        glow.rotateZ = 15.0f + 30.0f * static_cast<float>(i);
        glow.scaleX = glow.scaleY = 1.0f - 0.25f * static_cast<float>(i);
        GraphicsGL::drawTexture(picture, 320, 390, glow, GraphicsGL::CENTER);
    }
    gltfcb mirrored;
    mirrored.flip = GraphicsGL::FLIP_X;
    // The picture shrinks to 160 * 0.4 = 64 units. Scaling acts about the anchored corner, so the
    // copies cover x 120 to 184 and 456 to 520, each 120 away from its side of the frame.
    mirrored.scaleX = mirrored.scaleY = 0.4f;
    GraphicsGL::drawTexture(picture, 120, 220, mirrored, GraphicsGL::BOTTOM_LEFT);
    GraphicsGL::drawTexture(picture, 520, 220, mirrored, GraphicsGL::BOTTOM_RIGHT);

    // Text needs its colour set again here, because the textured draws above left theirs behind.
    GraphicsGL::setColor(40, 24, 8, 255);
    GraphicsGL::drawString("QUARVEL", 320, 810, GraphicsGL::CENTER);
    GraphicsGL::setColor(255, 255, 255, 255);
    GraphicsGL::drawString("SCORE:", 110, 660, GraphicsGL::LEFT_CENTER);
    // Twice the strip's 20 units high, so its bottom is 20 below the line of the label.
    Util::drawNumber(digits, "001234", 2.0f, 1.0f, 530, 640, GraphicsGL::BOTTOM_RIGHT, -2);
    GraphicsGL::setColor(180, 200, 255, 255);
    GraphicsGL::drawString("LEVEL 07", 320, 120, GraphicsGL::CENTER);

    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    // Whatever the renderer still holds has to reach the surface before the pixels are read for
    // the screenshot.
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(dir + "/renderer-demo.png", kWidth, kHeight));
    // The font is a local of this test and dies before TearDown() runs, so the renderer must let
    // go of it here.
    GraphicsGL::setFont(nullptr);
}

}  // namespace
