// Small images drawn from shared atlas pages in a headless surface and read back: pixel-exact at 1:1 and in
// every flip, no neighbour bleeding in at any scale, one texture bound for many images, the size limit,
// RGB pictures kept opaque, and pages that live as long as their images and their GL context.
#include "graphics/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/PngDecoder.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "support/ReadBack.h"
#include "support/TestData.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using readback::Rgba;

constexpr int kSide = 320;

Bytes randomPicture(const int width, const int height, const unsigned seed) {
    std::mt19937 random(seed);
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(random());
    }
    return rgba;
}

Bytes solidPicture(const int width, const int height, const Rgba c) {
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                 static_cast<unsigned char>(c.b), 255});
    }
    return rgba;
}

// The picture mirrored left-right and/or top-bottom.
Bytes mirrored(const Bytes& rgba, const int width, const int height, const bool leftRight,
               const bool topBottom) {
    Bytes out(rgba.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int fromX = leftRight ? width - 1 - x : x;
            const int fromY = topBottom ? height - 1 - y : y;
            for (int k = 0; k < 4; ++k) {
                out[(static_cast<size_t>(y) * width + x) * 4 + k] =
                    rgba[(static_cast<size_t>(fromY) * width + fromX) * 4 + k];
            }
        }
    }
    return out;
}

class Atlas : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = kSide;
        options.height = kSide;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        scratch_ = fs::path(QUARVEL_BINARY_DIR) / "atlas-scratch" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        clear();
    }

    void TearDown() override {
        textures_.clear();
        WorldTest::TearDown();
        fs::remove_all(scratch_);
    }

    // A fresh world, with a GL context (and view) of its own, in place of the current one.
    void open() { ASSERT_TRUE(world_.open(worldOptions())); }

    static void clear(const Rgba c = {0, 0, 0}) {
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        GraphicsGL::flush();
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::unique_ptr<TextureGL> load(const int w, const int h, const Bytes& rgba) {
        const std::string path = (scratch_ / ("t" + std::to_string(files_++) + ".png")).string();
        EXPECT_TRUE(engine::PngDecoder::writeRgba(path, w, h, rgba.data()));
        auto texture = std::make_unique<TextureGL>(path.c_str());
        EXPECT_EQ(texture->getWidth(), w);
        EXPECT_EQ(texture->getHeight(), h);
        return texture;
    }
    TextureGL* keep(const int w, const int h, const Bytes& rgba) {
        textures_.push_back(load(w, h, rgba));
        return textures_.back().get();
    }

    // What lies in the w x h rectangle whose bottom-left pixel is (x, y), top row first as images are.
    static Bytes drawn(const int x, const int y, const int w, const int h) {
        Bytes bottomUp(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GraphicsGL::flush();
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        return mirrored(bottomUp, w, h, false, true);
    }

    // Draws the image 1:1 with its bottom-left corner at (10, 10) and reads it back.
    static Bytes drawnAlone(TextureGL* t, const int flip = 0) {
        clear();
        gltfcb p;
        p.flip = flip;
        GraphicsGL::drawTexture(t, 10, 10, p, GraphicsGL::BOTTOM_LEFT);
        return drawn(10, 10, t->getWidth(), t->getHeight());
    }

    static GLuint boundTexture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return static_cast<GLuint>(name);
    }

    fs::path scratch_;
    int files_ = 0;
    std::vector<std::unique_ptr<TextureGL>> textures_;
};

TEST_F(Atlas, SmallImagesDrawnInAlternationShareOneBoundTextureAndStayPixelExact) {
    struct Size {
        int w, h;
    };
    const std::vector<Size> sizes = {{1, 1},   {3, 5},   {60, 60}, {128, 128},
                                     {128, 1}, {1, 128}, {17, 33}, {60, 60}};
    std::vector<Bytes> pictures;
    std::vector<TextureGL*> images;
    for (const Size s : sizes) {
        pictures.push_back(randomPicture(s.w, s.h, static_cast<unsigned>(pictures.size() + 1)));
        images.push_back(keep(s.w, s.h, pictures.back()));
    }
    EXPECT_EQ(TextureAtlas::pageCount(), 1);

    // Every image is checked after all are in the page, so that one written over another shows.
    std::set<GLuint> bound;
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "image " << i << ", round " << round);
            EXPECT_TRUE(drawnAlone(images[i]) == pictures[i]) << "not the picture, texel for texel";
            bound.insert(boundTexture());
        }
    }
    EXPECT_EQ(bound, std::set<GLuint>{images[0]->getTexture()});
}

TEST_F(Atlas, EachFlipMirrorsTheImageInsideItsOwnRectangle) {
    // A neighbour on each side of the image in the page, so that a flip reaching outside its rectangle
    // would draw someone else's texels.
    keep(24, 16, randomPicture(24, 16, 7));
    const Bytes picture = randomPicture(24, 16, 8);
    TextureGL* const image = keep(24, 16, picture);
    keep(24, 16, randomPicture(24, 16, 9));
    struct Case {
        int flip;
        bool leftRight, topBottom;
    };
    for (const Case c : {Case{GraphicsGL::FLIP_NONE, false, false},
                         {GraphicsGL::FLIP_X, true, false},
                         {GraphicsGL::FLIP_Y, false, true},
                         {GraphicsGL::FLIP_XY, true, true},
                         // An unknown flip keeps the one of the draw before it.
                         {7, true, true}}) {
        SCOPED_TRACE(c.flip);
        EXPECT_TRUE(drawnAlone(image, c.flip) == mirrored(picture, 24, 16, c.leftRight, c.topBottom));
    }
}

TEST_F(Atlas, NoNeighbourBleedsInWhateverTheScaleOrTurn) {
    struct Solid {
        int w, h;
        Rgba colour;
    };
    // Packed in this order, they touch one another in the page on every side.
    const std::vector<Solid> solids = {
        {60, 60, {255, 0, 0}},   {60, 60, {0, 255, 0}}, {128, 128, {0, 0, 255}}, {20, 60, {255, 255, 255}},
        {60, 20, {255, 255, 0}}, {1, 1, {255, 0, 255}}, {7, 3, {0, 255, 255}}};
    std::vector<TextureGL*> images;
    for (const Solid& s : solids) {
        images.push_back(keep(s.w, s.h, solidPicture(s.w, s.h, s.colour)));
    }
    struct Transform {
        float scale, turn;
    };
    for (size_t i = 0; i < solids.size(); ++i) {
        for (const Transform t : {Transform{4, 0}, {0.25f, 0}, {0.05f, 0}, {1.37f, 0}, {3.3f, 33}}) {
            SCOPED_TRACE(testing::Message() << "image " << i << ", scale " << t.scale << ", turn " << t.turn);
            clear();
            gltfcb p;
            p.scaleX = t.scale;
            p.scaleY = t.scale;
            p.rotateZ = t.turn;
            GraphicsGL::drawTexture(images[i], kSide / 2, kSide / 2, p, GraphicsGL::CENTER);
            const Bytes screen = drawn(0, 0, kSide, kSide);
            int covered = 0;
            int foreign = 0;
            for (size_t k = 0; k < screen.size(); k += 4) {
                const Rgba c{screen[k], screen[k + 1], screen[k + 2]};
                covered += c == solids[i].colour ? 1 : 0;
                foreign += c == Rgba{0, 0, 0} || c == solids[i].colour ? 0 : 1;
            }
            if (std::min(solids[i].w, solids[i].h) * t.scale >= 2) {
                EXPECT_GT(covered, 0) << "nothing drawn";
            }
            EXPECT_EQ(foreign, 0) << "pixels of another colour";
        }
    }
}

TEST_F(Atlas, APageTextureGrowsWithItsImagesAndTheyDrawAsBefore) {
    std::vector<Bytes> pictures;
    std::vector<TextureGL*> images;
    for (unsigned i = 0; i < 4; ++i) {
        pictures.push_back(randomPicture(40, 30, i + 1));
        images.push_back(keep(40, 30, pictures.back()));
    }
    const GLuint page = images[0]->getTexture();
    // A few small images take a small texture, not the whole page.
    const long small = TextureAtlas::texelCount();
    EXPECT_LE(small, 256L * 256);

    // Scaled and turned, filtering blends neighbouring texels at fractional coordinates: the last bit of a
    // coordinate shows in the pixels.
    const auto turned = [](TextureGL* const t) {
        clear();
        gltfcb p;
        p.scaleX = 1.37f;
        p.scaleY = 1.37f;
        p.rotateZ = 33;
        GraphicsGL::drawTexture(t, kSide / 2, kSide / 2, p, GraphicsGL::CENTER);
        return drawn(0, 0, kSide, kSide);
    };
    std::vector<Bytes> before;
    for (TextureGL* const image : images) {
        before.push_back(turned(image));
    }

    // An image drawn before the texture grows and again after, in one batch: the quad already pending
    // samples the texture it was drawn with.
    clear();
    GraphicsGL::drawTexture(images[0], 10, 10, GraphicsGL::BOTTOM_LEFT);
    // A wide image on the images' shelf and a tall one on a shelf of its own: the texture grows both ways.
    const Bytes wide = randomPicture(1000, 20, 5);
    TextureGL* const wideImage = keep(1000, 20, wide);
    const long grownOnce = TextureAtlas::texelCount();
    GraphicsGL::drawTexture(images[0], 100, 10, GraphicsGL::BOTTOM_LEFT);
    EXPECT_TRUE(drawn(10, 10, 40, 30) == pictures[0]) << "drawn before the texture grew";
    EXPECT_TRUE(drawn(100, 10, 40, 30) == pictures[0]) << "drawn after the texture grew";
    const Bytes tall = randomPicture(20, 600, 6);
    TextureGL* const tallImage = keep(20, 600, tall);
    EXPECT_LT(small, grownOnce);
    EXPECT_LT(grownOnce, TextureAtlas::texelCount());
    EXPECT_LT(TextureAtlas::texelCount(),
              static_cast<long>(TextureAtlas::kPageSide) * TextureAtlas::kPageSide);

    EXPECT_EQ(TextureAtlas::pageCount(), 1);
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        EXPECT_EQ(images[i]->getTexture(), page) << "the page's GL name changed";
        EXPECT_TRUE(turned(images[i]) == before[i]) << "not the pixels it drew before the texture grew";
        EXPECT_TRUE(drawnAlone(images[i]) == pictures[i]);
    }
    EXPECT_EQ(wideImage->getTexture(), page);
    EXPECT_EQ(tallImage->getTexture(), page);
    clear();
    GraphicsGL::drawTexture(wideImage, 0, 10, GraphicsGL::BOTTOM_LEFT);
    Bytes shownWide;
    for (int row = 0; row < 20; ++row) {
        const auto start = wide.begin() + static_cast<ptrdiff_t>(row) * 1000 * 4;
        shownWide.insert(shownWide.end(), start, start + static_cast<ptrdiff_t>(kSide) * 4);
    }
    EXPECT_TRUE(drawn(0, 10, kSide, 20) == shownWide);
    clear();
    GraphicsGL::drawTexture(tallImage, 10, 0, GraphicsGL::BOTTOM_LEFT);
    Bytes shownTall;
    for (int row = 600 - kSide; row < 600; ++row) {
        const auto start = tall.begin() + static_cast<ptrdiff_t>(row) * 20 * 4;
        shownTall.insert(shownTall.end(), start, start + 20 * 4);
    }
    EXPECT_TRUE(drawn(10, 0, 20, kSide) == shownTall);
}

TEST_F(Atlas, APagePreparedForItsFirstImagesHoldsThemWithoutGrowing) {
    // The page grows to the size asked for at once (the surface's 320 x 320 shows each picture whole), and
    // pictures that fit stay in it.
    ASSERT_TRUE(TextureAtlas::prepare(1024, 512));
    EXPECT_EQ(TextureAtlas::texelCount(), 1024L * 512);
    std::vector<Bytes> pictures;
    std::vector<TextureGL*> images;
    for (const int side : {300, 200, 100, 100, 60}) {
        pictures.push_back(randomPicture(side, side, static_cast<unsigned>(side)));
        images.push_back(keep(side, side, pictures.back()));
    }
    EXPECT_EQ(TextureAtlas::texelCount(), 1024L * 512);
    EXPECT_EQ(TextureAtlas::pageCount(), 1);
    // Asking for less, or again, changes nothing.
    ASSERT_TRUE(TextureAtlas::prepare(128, 128));
    EXPECT_EQ(TextureAtlas::texelCount(), 1024L * 512);
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        EXPECT_EQ(images[i]->getTexture(), images[0]->getTexture());
        EXPECT_TRUE(drawnAlone(images[i]) == pictures[i]);
    }
}

TEST_F(Atlas, OnlyImagesWithinTheSizeLimitOnBothSidesShareAPage) {
    TextureGL* const small = keep(8, 8, randomPicture(8, 8, 1));
    struct Case {
        int w, h;
        bool shared;
    };
    const int limit = TextureAtlas::kMaxSide;
    for (const Case c : {Case{limit, limit, true},
                         {limit, 1, true},
                         {1, limit, true},
                         {limit + 1, limit, false},
                         {limit, limit + 1, false},
                         {limit + 1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Bytes picture = randomPicture(c.w, c.h, 2);
        const std::unique_ptr<TextureGL> image = load(c.w, c.h, picture);
        EXPECT_EQ(image->getTexture() == small->getTexture(), c.shared);
        if (!c.shared) {
            EXPECT_EQ(image->getU0(), 0.0f);
            EXPECT_EQ(image->getV0(), 0.0f);
            EXPECT_EQ(image->getU1(), 1.0f);
            EXPECT_EQ(image->getV1(), 1.0f);
        }
        // Drawn 1:1 at (10, 10), as much of it as the surface shows: its left columns and bottom rows.
        clear();
        GraphicsGL::drawTexture(image.get(), 10, 10, GraphicsGL::BOTTOM_LEFT);
        const int shownW = std::min(c.w, kSide - 10);
        const int shownH = std::min(c.h, kSide - 10);
        Bytes shown;
        for (int row = c.h - shownH; row < c.h; ++row) {
            const auto start = picture.begin() + (static_cast<ptrdiff_t>(row) * c.w) * 4;
            shown.insert(shown.end(), start, start + static_cast<ptrdiff_t>(shownW) * 4);
        }
        EXPECT_TRUE(drawn(10, 10, shownW, shownH) == shown);
    }
    EXPECT_EQ(TextureAtlas::pageCount(), 1);
}

TEST_F(Atlas, AnRgbPictureIsStoredOpaque) {
    TextureGL* const small = keep(8, 8, randomPicture(8, 8, 1));
    const fs::path source = testdata::pngSuiteFile("basn2c08.png");
    ASSERT_TRUE(testdata::present(source));
    engine::Image decoded;
    ASSERT_TRUE(engine::PngDecoder::decodeFile(source.string(), decoded));
    ASSERT_FALSE(decoded.hasAlpha);
    fs::copy_file(source, scratch_ / "rgb.png");
    TextureGL image((scratch_ / "rgb.png").string().c_str());
    EXPECT_EQ(image.getTexture(), small->getTexture());

    // Drawn with ordinary transparency over blue, an opaque picture hides the blue entirely.
    clear({0, 0, 255});
    GraphicsGL::drawTexture(&image, 10, 10, GraphicsGL::BOTTOM_LEFT);
    const Bytes screen = drawn(10, 10, image.getWidth(), image.getHeight());
    Bytes rgb;
    for (size_t k = 0; k < screen.size(); k += 4) {
        rgb.insert(rgb.end(), {screen[k], screen[k + 1], screen[k + 2]});
    }
    EXPECT_TRUE(rgb == decoded.pixels);
}

TEST_F(Atlas, APageLivesAsLongAsAnyOfItsImages) {
    std::unique_ptr<TextureGL> first = load(30, 20, randomPicture(30, 20, 1));
    const Bytes secondPicture = randomPicture(30, 20, 2);
    std::unique_ptr<TextureGL> second = load(30, 20, secondPicture);
    const GLuint page = first->getTexture();
    ASSERT_EQ(second->getTexture(), page);

    first.reset();
    EXPECT_TRUE(glIsTexture(page));
    EXPECT_TRUE(drawnAlone(second.get()) == secondPicture);

    // The rectangle given back is taken again without touching its neighbour.
    const Bytes thirdPicture = randomPicture(28, 20, 3);
    std::unique_ptr<TextureGL> third = load(28, 20, thirdPicture);
    EXPECT_EQ(third->getTexture(), page);
    EXPECT_TRUE(drawnAlone(third.get()) == thirdPicture);
    EXPECT_TRUE(drawnAlone(second.get()) == secondPicture);

    second.reset();
    third.reset();
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_EQ(TextureAtlas::pageCount(), 0);

    // A file that loads nothing takes no page.
    const TextureGL missing((scratch_ / "missing.png").string().c_str());
    EXPECT_EQ(TextureAtlas::pageCount(), 0);
}

TEST_F(Atlas, AnImageOutlivingItsContextLeavesTheNextContextsPagesAlone) {
    // As when a test's surface goes while the catalogue still holds its images.
    std::unique_ptr<TextureGL> old = load(16, 16, randomPicture(16, 16, 1));
    open();
    GraphicsGL::init(kSide, kSide);
    EXPECT_EQ(TextureAtlas::pageCount(), 0);

    const Bytes picture = randomPicture(16, 16, 2);
    TextureGL* const image = keep(16, 16, picture);
    const GLuint page = image->getTexture();
    EXPECT_TRUE(drawnAlone(image) == picture);

    // The old page's GL name may well be the new page's: deleting it here would delete the new page.
    old.reset();
    EXPECT_TRUE(glIsTexture(page));
    EXPECT_EQ(TextureAtlas::pageCount(), 1);
    EXPECT_TRUE(drawnAlone(image) == picture);
}

}  // namespace
