// The renderer's batching of textured quads, drawn into a headless 640x960 surface: a mixed sequence looks
// the same batched as drawn one call per quad, the calls really drop, and pending quads survive whatever
// would otherwise change them before they reach the GL.
#include "graphics/GraphicsGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PixelFont.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/PngDecoder.h"
#include "graphics/FontGL.h"
#include "graphics/FontWriter.h"
#include "graphics/TextureAtlas.h"
#include "graphics/TextureGL.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"

namespace {

constexpr int kWidth = testworld::kWidth;
constexpr int kHeight = testworld::kHeight;

using readback::Rgba;
using Pixels = std::vector<unsigned char>;

class Batching : public testworld::WorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        scratch_ = std::filesystem::path(QUARVEL_BINARY_DIR) / "graphics-scratch" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);

        FontWriter writer(16, 24, 8);
        for (const char ch : std::string("AB")) {
            writer.add(FontGlyph::fromText(ch, 0, pixelGlyph16(ch)));
        }
        const std::string fontPath = (scratch_ / "pixel.omfd").string();
        ASSERT_TRUE(writer.writeFile(fontPath));
        font_ = std::make_unique<FontGL>(fontPath.c_str());
        GraphicsGL::setFont(font_.get());

        // All three share an atlas page.
        small_ = load(40, 40, {255, 0, 0, 255}, {0, 255, 0, 255});
        other_ = load(30, 20, {0, 0, 255, 200}, {255, 255, 0, 120});
        large_ = load(200, 150, {200, 100, 50, 255}, {50, 100, 200, 160});
        // Wider than a page shares: a texture of its own.
        huge_ = load(TextureAtlas::kMaxSide + 1, 8, {10, 20, 30, 255}, {30, 20, 10, 255});
        clear();
    }

    void TearDown() override {
        GraphicsGL::flush();
        GraphicsGL::setFont(nullptr);
        small_.reset();
        other_.reset();
        large_.reset();
        huge_.reset();
        font_.reset();
        WorldTest::TearDown();
        std::filesystem::remove_all(scratch_);
    }

    // A frame's clear, then a picture over the whole surface (translucent in its lower half).
    void clearWithBackdrop() const {
        GraphicsGL::clearFrame();
        gltfcb backdrop;
        backdrop.scaleX = 4.0f;
        backdrop.scaleY = 7.0f;
        GraphicsGL::drawTexture(large_.get(), 320, 480, backdrop, GraphicsGL::CENTER);
    }

    // The same, then a bar `steps` long and a board's panel over the backdrop, as a round starts.
    void clearWithBarAndPanel(const int steps) const {
        clearWithBackdrop();
        GraphicsGL::setColor(40, 200, 90, 160);
        GraphicsGL::fillRect(160, 830, 20 + 60 * steps, 50);
        gltfcb panel;
        panel.scaleX = 2.5f;
        panel.scaleY = 3.0f;
        panel.alpha = 0.5f;
        GraphicsGL::drawTexture(large_.get(), 320, 480, panel, GraphicsGL::CENTER);
    }

    // Frame `t` of a scene over a turned backdrop: a few small quads move, one comes and goes.
    void turnedBackdropScene(const int t) const {
        GraphicsGL::clearFrame();
        // A backdrop over the whole surface, twice: more than a surface of pixels that every frame starts
        // with, which the renderer keeps drawn in a picture of its own.
        gltfcb backdrop;
        backdrop.scaleX = 4.0f;
        backdrop.scaleY = 7.0f;
        GraphicsGL::drawTexture(large_.get(), 320, 480, backdrop, GraphicsGL::CENTER);
        backdrop.alpha = 0.5f;
        backdrop.rotateZ = 3.0f;
        GraphicsGL::drawTexture(large_.get(), 320, 480, backdrop, GraphicsGL::CENTER);
        GraphicsGL::drawTexture(large_.get(), 320, 480, GraphicsGL::CENTER);
        GraphicsGL::drawTexture(small_.get(), 100 + 10 * (t % 4), 200, GraphicsGL::CENTER);
        if (t % 2 == 1) {
            GraphicsGL::drawTexture(other_.get(), 250, 430, GraphicsGL::CENTER);
        }
        gltfcb turned;
        turned.alpha = 0.8f;
        turned.rotateZ = 15.0f * static_cast<float>(t % 4);
        GraphicsGL::drawTexture(small_.get(), 300, 600, turned, GraphicsGL::CENTER);
        gltfcb glow;
        glow.blend = GraphicsGL::BLEND_ADD;
        GraphicsGL::drawTexture(other_.get(), 320, 480, glow, GraphicsGL::CENTER);
        GraphicsGL::setColor(0, 0, 255, 128);
        GraphicsGL::fillRect(280, 460, 120, 40);
        GraphicsGL::drawString("ABBA", 50, 900, GraphicsGL::LEFT_CENTER);
    }

    static void clear() {
        GraphicsGL::flush();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static Pixels screen() {
        GraphicsGL::flush();
        Pixels pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Frames 0 to count - 1 of `scene`, each drawn as the headless host draws it (kept, over the frame on
    // show), or as a window does (kept, over a surface that no longer holds it): what each showed and how
    // many pixels it drew again.
    struct KeptFrames {
        std::vector<Pixels> shown;
        std::vector<long> redrawn;
    };
    static KeptFrames drawKept(const size_t count, const std::function<void(size_t)>& scene,
                               const bool overTheFrameOnShow = true) {
        KeptFrames kept;
        for (size_t i = 0; i < count; ++i) {
            GraphicsGL::beginFrame(true, overTheFrameOnShow);
            scene(i);
            GraphicsGL::endFrame();
            kept.shown.push_back(screen());
            kept.redrawn.push_back(GraphicsGL::getLastRedrawArea());
        }
        return kept;
    }

    // The same frames drawn whole: each bit for bit what it showed kept.
    static void expectAsDrawnWhole(const KeptFrames& kept, const std::function<void(size_t)>& scene) {
        for (size_t i = 0; i < kept.shown.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            GraphicsGL::beginFrame(false);
            scene(i);
            GraphicsGL::endFrame();
            EXPECT_TRUE(screen() == kept.shown[i]);
        }
    }

    // `body` twice, from no kept frame: kept pictures drawn upside down and blitted onto the surface where
    // the context can, then drawn upright and copied as quads, as where it cannot.
    static void withEachCopy(const std::function<void()>& body) {
        for (const bool blit : {true, false}) {
            SCOPED_TRACE(blit ? "pictures blitted" : "pictures drawn as quads");
            GraphicsGL::Tuning tuning;
            tuning.blitPictures = blit;
            GraphicsGL::setTuning(tuning);
            GraphicsGL::texturesChanging();
            body();
        }
        GraphicsGL::setTuning(GraphicsGL::Tuning());
    }

    // An image whose top half is `top` and bottom half `bottom`, so flips and turns show.
    std::unique_ptr<TextureGL> load(int w, int h, Rgba top, Rgba bottom) {
        Pixels rgba;
        for (int row = 0; row < h; ++row) {
            const Rgba c = row < h / 2 ? top : bottom;
            for (int column = 0; column < w; ++column) {
                rgba.insert(rgba.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a)});
            }
        }
        const std::string path = (scratch_ / ("t" + std::to_string(++loaded_) + ".png")).string();
        EXPECT_TRUE(engine::PngDecoder::writeRgba(path, w, h, rgba.data()));
        return std::make_unique<TextureGL>(path.c_str());
    }

    std::filesystem::path scratch_;
    std::unique_ptr<FontGL> font_;
    std::unique_ptr<TextureGL> small_;
    std::unique_ptr<TextureGL> other_;
    std::unique_ptr<TextureGL> large_;
    std::unique_ptr<TextureGL> huge_;
    int loaded_ = 0;
};

TEST_F(Batching, MixedDrawsLookTheSameAsOneCallPerDraw) {
    TextureGL* const a = small_.get();
    TextureGL* const b = other_.get();
    TextureGL* const big = large_.get();
    gltfcb turned;
    turned.rotateZ = 30;
    turned.scaleX = 1.5f;
    turned.scaleY = 0.75f;
    turned.flip = GraphicsGL::FLIP_X;
    gltfcb added;
    added.blend = GraphicsGL::BLEND_ADD;
    added.green = 0.5f;
    added.alpha = 0.7f;
    glmfcb placed;
    placed.matrix.populateFromRotation({0, 0, -20});
    placed.alpha = 0.6f;
    placed.flip = GraphicsGL::FLIP_Y;
    const std::vector<std::function<void()>> draws = {
        [&] { GraphicsGL::drawTexture(big, 320, 480, GraphicsGL::CENTER); },
        [&] { GraphicsGL::drawTexture(a, 300, 470, GraphicsGL::CENTER); },
        [&] { GraphicsGL::drawTexture(b, 310, 480, turned, GraphicsGL::CENTER); },
        [&] { GraphicsGL::drawTexture(a, 330, 490, added, GraphicsGL::BOTTOM_LEFT); },
        [&] { GraphicsGL::drawTexture(b, 335, 495, added, GraphicsGL::TOP_RIGHT); },
        [&] {
            GraphicsGL::setColor(0, 0, 255, 128);
            GraphicsGL::fillRect(280, 460, 120, 40);
        },
        [&] { GraphicsGL::drawTexture(a, 290.0f, 520.0f, placed); },
        [&] { GraphicsGL::drawString("ABBA", 250, 500, GraphicsGL::LEFT_CENTER); },
        [&] { GraphicsGL::drawTexture(b, 270, 500, GraphicsGL::CENTER); },
        [&] { GraphicsGL::drawTexture(big, 360, 520, turned, GraphicsGL::CENTER); },
        [&] { GraphicsGL::drawTexture(a, 360, 520, GraphicsGL::CENTER); },
    };

    const long before = GraphicsGL::getDrawCallCount();
    for (const auto& draw : draws) {
        draw();
    }
    const Pixels batched = screen();
    const long batchedCalls = GraphicsGL::getDrawCallCount() - before;

    clear();
    const long start = GraphicsGL::getDrawCallCount();
    for (const auto& draw : draws) {
        draw();
        GraphicsGL::flush();
    }
    const Pixels oneByOne = screen();
    const long oneByOneCalls = GraphicsGL::getDrawCallCount() - start;

    ASSERT_EQ(batched.size(), oneByOne.size());
    size_t differing = 0;
    size_t inked = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
        differing += batched[i] != oneByOne[i] || batched[i + 1] != oneByOne[i + 1] ||
                     batched[i + 2] != oneByOne[i + 2] || batched[i + 3] != oneByOne[i + 3];
        inked += batched[i] || batched[i + 1] || batched[i + 2];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 20000u);
    EXPECT_LT(batchedCalls, oneByOneCalls);
}

TEST_F(Batching, QuadsShareACallUntilTextureBlendOrShaderChanges) {
    TextureGL* const a = small_.get();
    TextureGL* const b = other_.get();
    gltfcb added;
    added.blend = GraphicsGL::BLEND_ADD;
    struct Case {
        const char* what;
        std::function<void()> draw;
        long calls;
    };
    const Case cases[] = {
        {"a thousand images of one atlas page",
         [&] {
             for (int i = 0; i < 1000; ++i) {
                 GraphicsGL::drawTexture(i % 2 ? a : b, (i * 37) % 600, (i * 53) % 900, GraphicsGL::CENTER);
             }
         },
         1},
        {"blend modes taking turns",
         [&] {
             for (int i = 0; i < 6; ++i) {
                 GraphicsGL::drawTexture(a, 100, 100, i % 2 ? added : gltfcb(), GraphicsGL::CENTER);
             }
         },
         6},
        {"glows over images apart: the glows in a second call",
         [&] {
             for (int i = 0; i < 6; ++i) {
                 GraphicsGL::drawTexture(a, 50 + 60 * i, 100, GraphicsGL::CENTER);
                 GraphicsGL::drawTexture(a, 50 + 60 * i, 100, added, GraphicsGL::CENTER);
             }
         },
         2},
        {"a filled rectangle between images: the page's white texel",
         [&] {
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
             GraphicsGL::drawTexture(b, 100, 100, GraphicsGL::CENTER);
             GraphicsGL::fillRect(0, 0, 50, 50);
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
         },
         1},
        {"text between images: glyphs share the page",
         [&] {
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
             GraphicsGL::drawString("AAA", 100, 100, GraphicsGL::BOTTOM_LEFT);
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
         },
         1},
        {"a picture too large for a page between images",
         [&] {
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
             GraphicsGL::drawTexture(huge_.get(), 100, 100, GraphicsGL::CENTER);
             GraphicsGL::drawTexture(a, 100, 100, GraphicsGL::CENTER);
         },
         3},
        {"one quad more than a batch holds",
         [&] {
             for (int i = 0; i < 2049; ++i) {
                 GraphicsGL::drawTexture(a, i % 640, i % 960, GraphicsGL::CENTER);
             }
         },
         2},
        {"nothing", [] {}, 0},
    };
    for (const Case& c : cases) {
        clear();
        const long before = GraphicsGL::getDrawCallCount();
        c.draw();
        GraphicsGL::flush();
        GraphicsGL::flush();
        EXPECT_EQ(GraphicsGL::getDrawCallCount() - before, c.calls) << c.what;
    }
}

TEST_F(Batching, PendingQuadsAreDrawnBeforeTheirTextureOrCameraChanges) {
    struct Case {
        const char* what;
        bool fromAtlas;  // which image is drawn: the small one on a shared page or one too wide for a page
        std::function<void()> change;
    };
    std::vector<std::unique_ptr<TextureGL>> fillers;
    const Case cases[] = {
        {"its own texture deleted", false, [this] { large_.reset(); }},
        // `other_` keeps the page alive; a few new images of the same size fill every freed cell.
        {"its atlas cell freed and filled again", true,
         [this, &fillers] {
             small_.reset();
             for (int i = 0; i < 4; ++i) {
                 fillers.push_back(load(40, 40, {0, 0, 0, 255}, {0, 0, 0, 255}));
             }
         }},
        {"the camera set up for a screen of half the size", true,
         [] { GraphicsGL::initMatrix(kWidth / 2, kHeight / 2); }},
    };
    for (const Case& c : cases) {
        clear();
        large_ = load(TextureAtlas::kMaxSide + 1, 150, {200, 100, 50, 255}, {200, 100, 50, 255});
        small_ = load(40, 40, {255, 0, 0, 255}, {255, 0, 0, 255});
        GraphicsGL::drawTexture(c.fromAtlas ? small_.get() : large_.get(), 100, 100, GraphicsGL::CENTER);
        c.change();
        const Rgba expected = c.fromAtlas ? Rgba{255, 0, 0, 255} : Rgba{200, 100, 50, 255};
        EXPECT_EQ(readback::pixel(100, 100), expected) << c.what;
        GraphicsGL::initMatrix(kWidth, kHeight);
    }
}

}  // namespace

// A window idle on a still screen: a frame that would draw exactly the batches of the frame on show reaches
// no GL at all, while any difference in a quad, a texture or the camera, and any frame drawn without
// keeping, makes the next frame draw again. Kept batches that meet a texture upload go first, so the
// picture is the one drawn as it went.
TEST_F(Batching, AFrameThatDrawsWhatIsShownIsNotDrawnAgain) {
    const auto scene = [this](const int shift) {
        GraphicsGL::drawTexture(large_.get(), 320, 480, GraphicsGL::CENTER);
        GraphicsGL::drawTexture(small_.get(), 300 + shift, 470, GraphicsGL::CENTER);
        GraphicsGL::setColor(0, 0, 255, 128);
        GraphicsGL::fillRect(280, 460, 120, 40);
        GraphicsGL::flush();
        GraphicsGL::drawString("ABBA", 250, 500, GraphicsGL::LEFT_CENTER);
        GraphicsGL::drawTexture(other_.get(), 270, 500, GraphicsGL::CENTER);
    };
    // Each frame starts from black, as the director clears it, kept or not.
    const auto frame = [&scene](const bool mayReuse, const int shift) {
        clear();
        GraphicsGL::beginFrame(mayReuse);
        scene(shift);
        return GraphicsGL::endFrame();
    };
    clear();
    const Pixels black = screen();

    // The first frame makes the glyphs of its text: a texture change, so the next one is drawn as well.
    ASSERT_TRUE(frame(true, 0));
    ASSERT_TRUE(frame(true, 0));
    const Pixels drawn = screen();
    ASSERT_NE(drawn, black);
    // The same batches: nothing reaches the surface, and the calls still count as the frame's.
    const long before = GraphicsGL::getDrawCallCount();
    EXPECT_FALSE(frame(true, 0));
    const long calls = GraphicsGL::getDrawCallCount() - before;
    EXPECT_GT(calls, 1);
    EXPECT_EQ(screen(), black);

    // One quad a pixel over is another picture.
    EXPECT_TRUE(frame(true, 1));
    EXPECT_NE(screen(), drawn);
    EXPECT_FALSE(frame(true, 1));

    // A texture made between frames may be one the same batches sample.
    const std::unique_ptr<TextureGL> extra = load(10, 10, {1, 2, 3, 255}, {4, 5, 6, 255});
    EXPECT_TRUE(frame(true, 0));
    EXPECT_EQ(screen(), drawn);

    // A texture made in the middle of a frame: what was kept before it is drawn first, as it went.
    clear();
    GraphicsGL::beginFrame(true);
    GraphicsGL::drawTexture(large_.get(), 320, 480, GraphicsGL::CENTER);
    GraphicsGL::drawTexture(small_.get(), 300, 470, GraphicsGL::CENTER);
    GraphicsGL::setColor(0, 0, 255, 128);
    GraphicsGL::fillRect(280, 460, 120, 40);
    GraphicsGL::flush();
    const std::unique_ptr<TextureGL> midway = load(12, 12, {9, 9, 9, 255}, {8, 8, 8, 255});
    GraphicsGL::drawString("ABBA", 250, 500, GraphicsGL::LEFT_CENTER);
    GraphicsGL::drawTexture(other_.get(), 270, 500, GraphicsGL::CENTER);
    EXPECT_TRUE(GraphicsGL::endFrame());
    EXPECT_EQ(screen(), drawn);
    EXPECT_TRUE(frame(true, 0));

    // A frame drawn without keeping (a screenshot's, the overlay's) is not one to compare the next with.
    EXPECT_TRUE(frame(false, 0));
    EXPECT_EQ(screen(), drawn);
    EXPECT_TRUE(frame(true, 0));
    EXPECT_FALSE(frame(true, 0));

    // The camera.
    GraphicsGL::initMatrix(kWidth, kHeight);
    EXPECT_TRUE(frame(true, 0));
}

// On a surface that keeps its pixels, a frame is drawn again only around the quads it does not share with
// the frame on show, over a backdrop the frames share, and the picture is bit for bit the one a whole
// redraw gives: quads that move, turn, appear and vanish, glow, text and a filled rectangle, frame after
// frame. A frame that draws what is shown redraws nothing; without the shortcut the whole surface is drawn.
TEST_F(Batching, AFrameDrawnAgainInPartLooksAsDrawnWhole) {
    const auto scene = [this](const int t) { turnedBackdropScene(t); };
    const long surface = static_cast<long>(kWidth) * kHeight;
    const int frames[] = {0, 0, 0, 1, 2, 2, 3, 0, 5};
    const auto frame = [&](const size_t i) { scene(frames[i]); };
    // The first frame makes the glyphs: drawn whole, as is the one after that texture change.
    const KeptFrames kept = drawKept(std::size(frames), frame);
    const std::vector<long>& redrawn = kept.redrawn;
    EXPECT_EQ(redrawn[2], 0) << "the same frame again";
    EXPECT_EQ(redrawn[5], 0);
    for (const size_t i : {3u, 4u, 6u, 7u, 8u}) {
        EXPECT_GT(redrawn[i], 0) << "frame " << i;
        EXPECT_LT(redrawn[i], surface / 2) << "frame " << i;
    }
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        GraphicsGL::beginFrame(false);
        scene(frames[i]);
        GraphicsGL::endFrame();
        EXPECT_EQ(GraphicsGL::getLastRedrawArea(), surface);
        EXPECT_TRUE(screen() == kept.shown[i]);
    }
    // In a window every frame copies the kept picture over the whole surface, the turned backdrop with it.
    // A blitted picture is drawn upside down as the window is, so every pixel is the same; one drawn
    // upright can put a turned edge through a few other pixels.
    if (GraphicsGL::blitsPictures()) {
        SCOPED_TRACE("in a window");
        expectAsDrawnWhole(drawKept(std::size(frames), frame, false), frame);
    }

    GraphicsGL::Tuning plain;
    plain.partialRedraw = false;
    GraphicsGL::setTuning(plain);
    for (const int t : {1, 2}) {
        GraphicsGL::beginFrame(true, true);
        scene(t);
        GraphicsGL::endFrame();
        EXPECT_EQ(GraphicsGL::getLastRedrawArea(), surface);
    }
    GraphicsGL::setTuning(GraphicsGL::Tuning());
}

// A backdrop and a large panel under a grid of small quads: while only a quad after the grid changes, the
// renderer keeps the grid drawn in its picture too, and, in a frame that draws nothing, the backdrop and
// panel in one of their own that frames start from once every quad of the grid changes at once (blocks
// popping). Each frame is bit for bit the one a whole redraw gives.
TEST_F(Batching, AGridThatChangesAllAtOnceOverAKeptPanelLooksAsDrawnWhole) {
    const auto scene = [this](const int t) {
        clearWithBackdrop();
        gltfcb panel;
        panel.scaleX = 2.5f;
        panel.scaleY = 3.0f;
        panel.alpha = 0.5f;
        GraphicsGL::drawTexture(large_.get(), 320, 480, panel, GraphicsGL::CENTER);
        const bool popping = t >= 10 && t < 20;
        gltfcb block;
        block.alpha = popping ? 0.8f : 1.0f;
        block.rotateZ = popping ? 10.0f * static_cast<float>(t - 9) : 0.0f;
        // From 20 on the grid is gone and fragments lie below where it was.
        for (int row = 0; row < 4 && t < 20; ++row) {
            for (int column = 0; column < 6; ++column) {
                GraphicsGL::drawTexture(small_.get(), 170 + 60 * column, 390 + 60 * row, block,
                                        GraphicsGL::CENTER);
            }
        }
        for (int k = 0; t >= 20 && k < 6; ++k) {
            GraphicsGL::drawTexture(other_.get(), 150 + 50 * k + t, 200, block, GraphicsGL::CENTER);
        }
        GraphicsGL::drawTexture(other_.get(), 100 + 10 * (t % 4), 850, GraphicsGL::CENTER);
    };
    const long surface = static_cast<long>(kWidth) * kHeight;
    // The fifth frame draws nothing: the one where the backdrop and panel get their picture.
    const int frames[] = {0, 1, 2, 3, 3, 0, 10, 11, 12, 12, 13, 3, 0, 0, 20, 21};
    const auto frame = [&](const size_t i) { scene(frames[i]); };
    withEachCopy([&] {
        const KeptFrames kept = drawKept(std::size(frames), frame);
        const std::vector<long>& redrawn = kept.redrawn;
        EXPECT_EQ(redrawn[4], 0) << "the same frame again";
        EXPECT_EQ(redrawn[9], 0);
        for (const size_t i : {2u, 3u, 5u}) {
            EXPECT_GT(redrawn[i], 0) << "frame " << i;
            EXPECT_LT(redrawn[i], surface / 50) << "frame " << i;
        }
        expectAsDrawnWhole(kept, frame);
    });
}

// Blocks over fragments: a fragment that lies wholly under a block's opaque texels is left out of a kept
// frame, and the frame is bit for bit the one a whole redraw with every fragment gives. The block's
// translucent rim is uneven (2, 10, 4 and 8 texels wide) and each block is flipped, mirrored or scaled, so
// a cover computed the wrong way round, or without the half texel that linear filtering reads, would drop a
// fragment that shows.
TEST_F(Batching, QuadsUnderAnOpaqueBlockAreLeftOutAndNoPixelChanges) {
    constexpr int kSide = 60;
    Pixels rgba;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool rim = x < 2 || x >= kSide - 10 || y < 4 || y >= kSide - 8;
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                                     128, static_cast<unsigned char>(rim ? 120 : 255)});
        }
    }
    const std::string path = (scratch_ / "block.png").string();
    ASSERT_TRUE(engine::PngDecoder::writeRgba(path, kSide, kSide, rgba.data()));
    const TextureGL block(path.c_str());

    struct Placement {
        int flip;
        float scaleX;
        float scaleY;
    };
    const Placement placements[] = {{GraphicsGL::FLIP_NONE, 1, 1},    {GraphicsGL::FLIP_X, 1, 1},
                                    {GraphicsGL::FLIP_Y, 1, 1},       {GraphicsGL::FLIP_XY, 1, 1},
                                    {GraphicsGL::FLIP_NONE, -1, 1},   {GraphicsGL::FLIP_NONE, 1.5f, 1.5f},
                                    {GraphicsGL::FLIP_X, 1.5f, 0.75f}};
    // `fragments`: none, a dense grid over each block (under it, and a few over it), or a few only at
    // the blocks' centres.
    enum Fragments { kNone, kGrid, kCentres };
    const auto scene = [&](const Fragments fragments) {
        clearWithBackdrop();
        gltfcb fragment;
        fragment.alpha = 0.8f;
        fragment.scaleX = 0.08f;
        fragment.scaleY = 0.08f;
        gltfcb glow = fragment;
        glow.blend = GraphicsGL::BLEND_ADD;
        for (size_t i = 0; i < std::size(placements); ++i) {
            const int cx = 110 + 140 * static_cast<int>(i % 4);
            const int cy = 300 + 200 * static_cast<int>(i / 4);
            if (fragments == kGrid) {
                for (int dy = -50; dy <= 50; dy += 3) {
                    for (int dx = -50; dx <= 50; dx += 3) {
                        fragment.rotateZ = static_cast<float>((dx * 7 + dy * 13) % 90);
                        GraphicsGL::drawTexture((dx + dy) % 2 == 0 ? small_.get() : other_.get(), cx + dx,
                                                cy + dy, (dx / 3) % 5 == 0 ? glow : fragment,
                                                GraphicsGL::CENTER);
                    }
                }
            } else if (fragments == kCentres) {
                for (int k = 0; k < 5; ++k) {
                    fragment.rotateZ = 17.0f * static_cast<float>(k);
                    GraphicsGL::drawTexture(small_.get(), cx + k - 2, cy + 2 - k, fragment,
                                            GraphicsGL::CENTER);
                }
            }
            gltfcb look;
            look.flip = placements[i].flip;
            look.scaleX = placements[i].scaleX;
            look.scaleY = placements[i].scaleY;
            GraphicsGL::drawTexture(const_cast<TextureGL*>(&block), cx, cy, look, GraphicsGL::CENTER);
            if (fragments == kGrid) {
                // Over the block: always seen.
                GraphicsGL::drawTexture(small_.get(), cx + 3, cy - 4, fragment, GraphicsGL::CENTER);
            }
        }
    };
    const auto kept = [&](const Fragments fragments) {
        GraphicsGL::beginFrame(true, true);
        scene(fragments);
        GraphicsGL::endFrame();
        return screen();
    };
    const auto whole = [&](const Fragments fragments) {
        GraphicsGL::beginFrame(false);
        scene(fragments);
        GraphicsGL::endFrame();
        return screen();
    };

    const long hiddenBefore = GraphicsGL::getHiddenQuadCount();
    EXPECT_TRUE(kept(kGrid) == whole(kGrid));
    // Of 34 x 34 fragments a block, those well inside its opaque texels (at least 12 x 12 of them at unit
    // scale) go; those on the rim stay.
    const long hidden = GraphicsGL::getHiddenQuadCount() - hiddenBefore;
    EXPECT_GT(hidden, static_cast<long>(std::size(placements)) * 12 * 12);
    EXPECT_LT(hidden, static_cast<long>(std::size(placements)) * 34 * 34);

    // Fragments that have just burst out under their blocks change nothing on the screen: the frame is
    // the one on show, and is not drawn again.
    const Pixels blocksOnly = kept(kNone);
    EXPECT_TRUE(kept(kCentres) == blocksOnly);
    EXPECT_EQ(GraphicsGL::getLastRedrawArea(), 0);
    EXPECT_TRUE(whole(kCentres) == blocksOnly);

    GraphicsGL::Tuning plain;
    plain.dropHidden = false;
    GraphicsGL::setTuning(plain);
    kept(kNone);
    kept(kCentres);
    EXPECT_GT(GraphicsGL::getLastRedrawArea(), 0) << "without the shortcut every quad is drawn";
    GraphicsGL::setTuning(GraphicsGL::Tuning());
}

// The bar changes while every block moves (the score bar turning full as the blocks fall): the picture
// that holds the blocks at rest no longer fits, and would have to be drawn again over more than half the
// surface, so the one of the backdrop, bar and panel that a frame drawing nothing made is brought up to
// date around the bar and started from. Every frame is bit for bit the one a whole redraw gives.
TEST_F(Batching, APanelPictureBroughtUpToDateUnderMovingBlocksLooksAsDrawnWhole) {
    // `bar` sizes the bar, `fall` moves every block, `marker` moves a quad drawn after them.
    const auto scene = [this](const int bar, const int fall, const int marker) {
        clearWithBarAndPanel(bar);
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 8; ++column) {
                GraphicsGL::drawTexture(small_.get(), 110 + 60 * column, 780 - 60 * row - 7 * fall,
                                        GraphicsGL::CENTER);
            }
        }
        GraphicsGL::drawTexture(other_.get(), 100 + 10 * marker, 900, GraphicsGL::CENTER);
    };
    // While the marker moves the blocks at rest get a picture with the panel; the fifth frame draws
    // nothing, and the backdrop, bar and panel get one of their own. Then the blocks fall and the bar
    // changes twice.
    const int frames[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 3},
                             {0, 1, 3}, {1, 2, 3}, {1, 3, 3}, {2, 4, 3}, {2, 5, 3}};
    const auto frame = [&](const size_t i) { scene(frames[i][0], frames[i][1], frames[i][2]); };
    withEachCopy([&] { expectAsDrawnWhole(drawKept(std::size(frames), frame), frame); });
}

// A bar that grows among the leading quads (a round's score bar under its board panel): each time it has
// stayed put for a few frames, the kept picture of those quads is drawn again only around what changed,
// and every frame is bit for bit the one a whole redraw gives.
TEST_F(Batching, AKeptPictureBroughtUpToDateInPartLooksAsDrawnWhole) {
    // `t` places the bar and blocks; `i` (the frame) moves a large veil after them every frame, so that
    // each frame copies the picture wherever the veil was or is, the bar and the blocks included.
    const auto scene = [this](const int t, const int i) {
        clearWithBarAndPanel(t);
        for (int column = 0; column < 6; ++column) {
            GraphicsGL::drawTexture(small_.get(), 170 + 60 * column, 390 + (column == t ? 30 : 0),
                                    GraphicsGL::CENTER);
        }
        gltfcb veil;
        veil.scaleX = 12.0f;
        veil.scaleY = 27.0f;
        veil.alpha = 0.3f;
        GraphicsGL::drawTexture(other_.get(), 330 + 4 * (i % 5), 640, veil, GraphicsGL::CENTER);
    };
    const int frames[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 4, 4, 4, 4, 1};
    const auto frame = [&](const size_t i) { scene(frames[i], static_cast<int>(i)); };
    withEachCopy([&] { expectAsDrawnWhole(drawKept(std::size(frames), frame), frame); });
}

// The window draws into a framebuffer object of its own, as the headless surface does here: kept pictures
// reach it by a blit as well, drawn upright as its rows lie, and every frame over the turned backdrop, kept
// over the frame on show or over a surface that lost it, is bit for bit the one a whole redraw gives.
class BatchingOnAFramebuffer : public Batching {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.target = engine::HeadlessBackend::Target::FramebufferObject;
        return options;
    }
};

TEST_F(BatchingOnAFramebuffer, KeptPicturesAreBlittedAndEveryFrameLooksAsDrawnWhole) {
    EXPECT_TRUE(GraphicsGL::blitsPictures());
    const int frames[] = {0, 0, 0, 1, 2, 2, 3, 0, 5};
    const auto frame = [&](const size_t i) { turnedBackdropScene(frames[i]); };
    withEachCopy([&] {
        expectAsDrawnWhole(drawKept(std::size(frames), frame), frame);
        expectAsDrawnWhole(drawKept(std::size(frames), frame, false), frame);
    });
}
