// Sprites read from files made by the writer and drawn into a headless 640x960 surface (one design unit
// per pixel), read back: frame choice and looping, motions, colour and blend handed down the tree, flip,
// offsets, rotation and scale, hit tests, the lifetime of a shared definition, and a demo screenshot.
// This file replaces operator new and delete to count allocations; GCC cannot see that they match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "SpriteTestKit.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/BoxCollide.h"
#include "sprite/FItem.h"
#include "sprite/FObject.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FPixel.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"

using namespace spritetest;

namespace {

// Heap allocations made through operator new while counting is on: drawing must make none.
bool countingNew = false;
// Goes up only while countingNew is set. A test sets it to zero, switches counting on, runs the
// code in question and switches counting off before it looks at the result.
long newCalls = 0;

}  // namespace

// Replaces the operator for the whole test program. The library's default new[] calls this one, so
// arrays are counted as well. The memory comes from malloc, since using new in here would call
// this function again.
void* operator new(const std::size_t size) {
    if (countingNew) {
        ++newCalls;
    }
    // malloc(0) may return null, which would look like a failure below, while operator new has to
    // return a real pointer even for size 0.
    void* const p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

// The nothrow forms too, or they stay the runtime's: LLVM's nothrow new (the GL driver compiles shaders with
// it) would then be freed by the delete above, which the address sanitizer reports as a mismatch.
void* operator new(const std::size_t size, const std::nothrow_t&) noexcept {
    if (countingNew) {
        ++newCalls;
    }
    // Failure is reported as null here, because this form must not throw.
    return std::malloc(size == 0 ? 1 : size);
}

// Pairs with the malloc in both forms of new. free accepts null, so deleting a null pointer needs
// no check.
void operator delete(void* p) noexcept {
    std::free(p);
}

// Called by the language when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// The compiler may choose this form when it knows the size of the object. free does not need the
// size.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kWidth = testworld::kWidth;
constexpr int kHeight = testworld::kHeight;

using readback::Rect;
using readback::Rgba;

// Each test writes its image files first, then calls make, which writes and loads the sprite, and
// finally draws and reads the surface back. The images have to be there before make, because the
// load reads them. Sprites returned by make stay valid until TearDown.
class SpriteGL : public testworld::WorldTest {
protected:
    void SetUp() override {
        // Leaves SetUp at once if the world could not be built, so that no GL call is made without
        // a context.
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        dir_ = scratchDir("sprite-scratch");
        clear();
    }

    void TearDown() override {
        // Must come before the world is taken down: the last sprite of a soul deletes its
        // textures, which needs a live GL context.
        sprites_.clear();
        WorldTest::TearDown();
    }

    static void clear() {
        glClearColor(0, 0, 0, 1);
        // Drawing that is still queued has to go out before the clear. Sent afterwards, it would
        // turn up in the next picture.
        GraphicsGL::flush();
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Writes the sprite into the test's folder and makes a sprite of it, owned by the fixture.
    FSprite* make(const Sprite& sprite, const std::string& sub = "s/") {
        const std::string dir = dir_ + sub;
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(SpriteWriter::writeFile(dir + "data.ofd", sprite));
        FSpriteSoul* const soul = FOpenSprite::load(dir.c_str());
        EXPECT_NE(soul, nullptr);
        // The vector holds pointers to the sprites, so the address handed back stays good when a
        // later call makes the vector grow.
        sprites_.push_back(std::make_unique<FSprite>(soul));
        return sprites_.back().get();
    }
    void image(const std::string& name, const int w, const int h, const Bytes& rgba,
               const std::string& sub = "s/") {
        std::filesystem::create_directories(dir_ + sub);
        writeOpd(dir_ + sub + name, w, h, rgba);
    }

    static Rgba pixel(const int x, const int y) { return readback::pixel(x, y); }
    static Rect inked() { return readback::inked(kWidth, kHeight); }

    // The result is left, bottom, right and top, with right and top just outside the ink. Y grows
    // upwards and an image hangs down from its origin, so a 10 x 10 image at (100, 500) gives
    // {100, 490, 110, 500}. An empty Rect means nothing was drawn.
    static Rect drawn(FSprite* sprite) {
        clear();
        sprite->draw();
        return inked();
    }

    std::string dir_;

private:
    std::vector<std::unique_ptr<FSprite>> sprites_;
};

// Allows a difference of 2 for rounding in blending and in 8-bit colour. Alpha is not compared.
void expectNear(const Rgba got, const Rgba want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 2) << where;
    EXPECT_NEAR(got.g, want.g, 2) << where;
    EXPECT_NEAR(got.b, want.b, 2) << where;
}

}  // namespace

TEST_F(SpriteGL, FourFramesLoopAndAreOverFromTheLastFrameOn) {
    image("w.opd", 10, 10, solid(10, 10, 255, 255, 255));
    std::vector<SpriteWriter::Frame> frames;
    for (int i = 0; i < 4; ++i) {
        // Each frame moves the image 20 further to the right, so the position tells which frame
        // was shown.
        frames.push_back(frameOf({place(2, 20.0f * i)}));
    }
    FSprite* const sprite = make({{{2, 1, "run"}, {0, 2, "w"}}, {{1, frames}}, {{2, false, "w.png"}}});
    sprite->setX(100);
    sprite->setY(500);
    sprite->setMotion("run");
    for (int counter = 0; counter < 6; ++counter) {
        SCOPED_TRACE(counter);
        // The picture wraps round while the counter does not: counter 5 shows frame 1, with the
        // image at x 120 to 130.
        const int shown = counter % 4;
        EXPECT_EQ(drawn(sprite), (Rect{100 + 20 * shown, 490, 110 + 20 * shown, 500}));
        // Becomes true at counter 3, the last frame, and stays true when the motion starts over at
        // counter 4.
        EXPECT_EQ(sprite->isOver(), counter >= 3);
        // nextFrame returns the counter as it was before the step, and the value goes on past the
        // number of frames.
        EXPECT_EQ(sprite->nextFrame(), counter);
    }
}

TEST_F(SpriteGL, EmptyAndUnknownMotionsShowNothing) {
    image("w.opd", 10, 10, solid(10, 10, 255, 255, 255));
    FSprite* const sprite = make({{{2, 1, "run"}, {0, 2, "w"}},
                                  {{1, {frameOf({place(2)}), frameOf({place(2)}), frameOf({place(2)})}}},
                                  {{2, false, "w.png"}}});
    sprite->setX(100);
    sprite->setY(500);
    sprite->setMotion("run");
    sprite->nextFrame();
    sprite->nextFrame();
    EXPECT_NE(drawn(sprite), Rect{});

    // An empty name hides the sprite but leaves the stored motion and the frame as they were, so
    // getMotion still says "run" and the frame is still 2.
    sprite->setMotion("");
    EXPECT_EQ(drawn(sprite), Rect{});
    EXPECT_EQ(sprite->getMotion(), "run");
    EXPECT_EQ(sprite->getFrame(), 2);

    // Naming the motion again brings the picture back and starts it from frame 0, although
    // getMotion had said "run" all along.
    sprite->setMotion("run");
    EXPECT_EQ(sprite->getFrame(), 0);
    EXPECT_FALSE(sprite->isOver());
    sprite->nextFrame();
    // Unlike the empty name, an unknown one is stored and resets the frame. With no frames to
    // show, the sprite counts as over.
    sprite->setMotion("walk");
    EXPECT_EQ(drawn(sprite), Rect{});
    EXPECT_EQ(sprite->getFrame(), 0);
    EXPECT_TRUE(sprite->isOver());
    EXPECT_EQ(sprite->getMotion(), "walk");
}

TEST_F(SpriteGL, AlphaMultipliesDownTheTree) {
    image("w.opd", 10, 10, solid(10, 10, 255, 255, 255));
    Placement p = place(2);
    p.alpha = 80;
    FSprite* const sprite = make({{{2, 1, "m"}, {0, 2, "w"}}, {{1, {frameOf({p})}}}, {{2, false, "w.png"}}});
    sprite->setX(100);
    sprite->setY(500);
    sprite->setMotion("m");
    SP_PROPERTY property;
    property.alpha = 0.5f;
    // The factor of the sprite and the 80 % of the placement multiply: 0.5 x 0.8 = 0.4, and 0.4 x
    // 255 = 102.
    sprite->setProperty(property);
    clear();
    sprite->draw();
    // White at alpha 0.4 over black.
    expectNear(pixel(105, 495), {102, 102, 102}, "alpha 0.5 x 80 %");
}

TEST_F(SpriteGL, OutermostAdditiveBlendWinsAndInnerOneStaysInItsSubtree) {
    image("r.opd", 10, 10, solid(10, 10, 100, 0, 0));
    Placement add = place(2);
    add.blend = 9;
    Placement addInner = place(4);
    addInner.blend = 9;
    // 3 "outer9" places 4 "inner0" additively; 5 "outer0" places 6 "inner9" and the image itself.
    const Sprite sprite{{{0, 2, "r"}, {2, 3, "outer9"}, {2, 4, "inner0"}, {2, 5, "outer0"}, {2, 6, "inner9"}},
                        {{3, {frameOf({addInner})}},
                         {4, {frameOf({place(2)})}},
                         {5, {frameOf({place(6), place(2, 50)})}},
                         {6, {frameOf({add})}}},
                        {{2, false, "r.png"}}};
    FSprite* const s = make(sprite);
    s->setX(100);
    s->setY(500);
    for (const char* motion : {"outer9", "outer0"}) {
        s->setMotion(motion);
        GraphicsGL::setColor(100, 100, 100, 255);
        // A grey ground is needed because over black an additive and a normal draw of this opaque
        // image look the same. Here the additive one gives 100 + 100 = 200 in red and leaves 100
        // in green and blue, while a normal one gives {100, 0, 0}.
        GraphicsGL::fillRect(0, 0, kWidth, kHeight);
        s->draw();
        expectNear(pixel(105, 495), {200, 100, 100}, motion);
        // In "outer0" the image is placed a second time, 50 to the right and after the additive
        // subtree. It must replace the grey, which shows that the blend was put back.
        if (std::string(motion) == "outer0") {
            expectNear(pixel(155, 495), {100, 0, 0}, "sibling of the additive subtree");
        }
    }
}

TEST_F(SpriteGL, PlacementsFlipOffsetTurnAndScale) {
    struct Case {
        const char* name;
        int flip;
        float dx, dy, rotation;
        float spriteRotation, scale;
        float x, y;
        Rect expected;
    };
    // The image is 30 x 10 and hangs from its origin. In the truncating case 2.9 becomes 2 and
    // -1.5 becomes -1, so the box starts at 302 and its top is 499. Rounding would start it at
    // 303, and rounding down would put the top at 498.
    for (const Case c : {
             Case{"plain", 0, 10, 0, 0, 0, 1, 300, 500, {310, 490, 340, 500}},
             Case{"mirrored", 1, 10, 0, 0, 0, 1, 300, 500, {260, 490, 290, 500}},
             Case{"offsets truncate", 0, 2.9f, -1.5f, 0, 0, 1, 300, 500, {302, 489, 332, 499}},
             Case{"scaled about the sprite", 0, 10, 0, 0, 0, 2, 100, 200, {120, 180, 180, 200}},
             Case{"placement turns clockwise", 0, 0, 0, 90, 0, 1, 300, 500, {290, 470, 300, 500}},
             Case{"sprite turns counter-clockwise", 0, 0, 0, 0, 90, 1, 300, 500, {300, 500, 310, 530}},
             Case{"mirrored turn", 1, 0, 0, 90, 0, 1, 300, 500, {300, 470, 310, 500}},
         }) {
        SCOPED_TRACE(c.name);
        Placement p = place(2, c.dx, c.dy);
        p.rotation = c.rotation;
        image("w.opd", 30, 10, solid(30, 10, 255, 255, 255), std::string(c.name) + "/");
        FSprite* const sprite =
            make({{{2, 1, "m"}, {0, 2, "w"}}, {{1, {frameOf({p})}}}, {{2, false, "w.png"}}},
                 std::string(c.name) + "/");
        sprite->setMotion("m");
        sprite->setX(c.x);
        sprite->setY(c.y);
        // Mirroring is about the sprite's own x. A box from 10 to 40 right of 300 ends up 10 to 40
        // left of it, at 260 to 290. The turn is mirrored too, so a clockwise placement then leans
        // the other way.
        sprite->setFlip(c.flip);
        // The two angles run in opposite directions. 90 on the placement swings the image below
        // the origin, to y 470 to 500, while 90 on the sprite swings it above, to 500 to 530.
        sprite->setRotateZ(c.spriteRotation);
        // Offsets grow with the images: at scale 2 the offset 10 becomes 20 and the width 30
        // becomes 60, so a sprite at x 100 covers 120 to 180.
        sprite->setScaled(c.scale, c.scale);
        EXPECT_EQ(drawn(sprite), c.expected);
    }
}

TEST_F(SpriteGL, MirroredImagesAreDrawnMirroredAndNestedOffsetsAdd) {
    Bytes halves;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Red on the left and green on the right, so a mirrored image can be told from one
            // that was merely moved.
            const Bytes c = x < 10 ? Bytes{255, 0, 0, 255} : Bytes{0, 255, 0, 255};
            halves.insert(halves.end(), c.begin(), c.end());
        }
    }
    image("h.opd", 20, 10, halves);
    FSprite* const sprite = make({{{2, 1, "outer"}, {1, 3, "inner"}, {0, 2, "h"}},
                                  {{1, {frameOf({place(3, 100, 50)})}}, {3, {frameOf({place(2, 10)})}}},
                                  {{2, false, "h.png"}}});
    sprite->setMotion("outer");
    sprite->setX(300);
    sprite->setY(500);
    // Offsets add up through both timelines: 300 + 100 + 10 = 410 for the left edge and 500 + 50 =
    // 550 for the top.
    EXPECT_EQ(drawn(sprite), (Rect{410, 540, 430, 550}));
    expectNear(pixel(412, 545), {255, 0, 0}, "left half upright");
    sprite->setFlip(1);
    // The total offset of 110 now counts to the left and the width follows: 300 - 110 = 190 is the
    // right edge and 190 - 20 = 170 the left one.
    EXPECT_EQ(drawn(sprite), (Rect{170, 540, 190, 550}));
    expectNear(pixel(172, 545), {0, 255, 0}, "left half mirrored");
}

TEST_F(SpriteGL, HitTestsUseTheUnmirroredPolygonsOfTheCurrentFrame) {
    SpriteWriter::Frame block = frameOf({});
    // The polygon is relative to the sprite's origin. With the sprite at (300, 500) it covers x
    // 310 to 340 and y 500 to 520. No image is involved, so a hit does not depend on anything
    // being visible.
    block.polygons.push_back({1, {{10, 0}, {40, 0}, {40, 20}, {10, 20}}});
    FSprite* const sprite = make({{{2, 1, "block"}, {2, 2, "nested"}, {2, 3, "empty"}},
                                  {{1, {block}}, {2, {frameOf({place(1, 100)})}}, {3, {frameOf({})}}},
                                  {}});
    sprite->setX(300);
    sprite->setY(500);
    struct Case {
        const char* motion;
        int flip;
        float scale;
        int x, y;
        bool hit;
    };
    // Flipping changes nothing here: 320 hits and 280 misses either way, though a mirrored polygon
    // would lie at 260 to 290. At scale 2 the polygon covers 320 to 380 by 500 to 540, which takes
    // in (370, 530). The nested one is moved by 100 to 410 to 440, so 420 hits and 320 does not.
    for (const Case c : {Case{"block", 0, 1, 320, 510, true}, Case{"block", 1, 1, 320, 510, true},
                         Case{"block", 0, 1, 280, 510, false}, Case{"block", 1, 1, 280, 510, false},
                         Case{"block", 0, 1, 345, 510, false}, Case{"block", 0, 2, 370, 530, true},
                         Case{"nested", 0, 1, 420, 510, true}, Case{"nested", 0, 1, 320, 510, false},
                         Case{"empty", 0, 1, 320, 510, false}}) {
        SCOPED_TRACE(std::string(c.motion) + " flip " + std::to_string(c.flip) + " at " +
                     std::to_string(c.x));
        sprite->setMotion(c.motion);
        sprite->setFlip(c.flip);
        sprite->setScaled(c.scale, c.scale);
        BoxCollide probe(c.x, c.y);
        EXPECT_EQ(sprite->isCollision(&probe) != 0, c.hit);
    }
}

TEST_F(SpriteGL, ImagesLoadAsOpdAndNoImageAttachesNothing) {
    image("btn_up.opd", 20, 12, solid(20, 12, 0, 0, 255));
    FSprite* const sprite = make({{{2, 1, "m"}, {0, 2, "up"}, {0, 3, "none"}},
                                  {{1, {frameOf({place(2), place(3, 100)})}}},
                                  {{2, false, "btn_up.png"}, {3, true, "btn_up.png"}}});
    // Only the .opd file was written, although the record says .png. The texture must therefore
    // come from the file with the other extension, while getSource keeps the name from the record.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "s/btn_up.png"));
    FItem* const up = sprite->getSpriteSoul()->getItem("up");
    ASSERT_NE(up->getPixel(), nullptr);
    EXPECT_EQ(up->getPixel()->getSource(), "btn_up.png");
    ASSERT_NE(up->getPixel()->getTexture(), nullptr);
    EXPECT_EQ(up->getPixel()->getTexture()->getWidth(), 20);
    // Its record names an image that does exist, but the flag for no image wins.
    EXPECT_EQ(sprite->getSpriteSoul()->getItem("none")->getPixel(), nullptr);
    sprite->setMotion("m");
    sprite->setX(300);
    sprite->setY(500);
    // The box covers the first image alone. The placement of "none", 100 further right, adds no
    // ink.
    EXPECT_EQ(drawn(sprite), (Rect{300, 488, 320, 500}));
}

TEST_F(SpriteGL, LastSpriteOfASoulDeletesItAndItsTextures) {
    const int before = FObject::getLiveCount();
    image("w.opd", 10, 10, solid(10, 10, 255, 255, 255));
    const std::string dir = dir_ + "s/";
    ASSERT_TRUE(SpriteWriter::writeFile(
        dir + "data.ofd", {{{2, 1, "m"}, {0, 2, "w"}}, {{1, {frameOf({place(2)})}}}, {{2, false, "w.png"}}}));
    FSpriteSoul* const soul = FOpenSprite::load(dir.c_str());
    ASSERT_NE(soul, nullptr);
    // The bare GL name is kept so that GL can still be asked about the texture after its owner is
    // gone.
    const unsigned int texture = soul->getItem("w")->getPixel()->getTexture()->getTexture();
    // These sprites are made by hand because those from make would live on in the fixture until
    // TearDown, and the test has to end their lives itself.
    auto first = std::make_unique<FSprite>(soul);
    auto second = std::make_unique<FSprite>(7, soul);
    // Each sprite adds one reference. The load itself holds none, so two sprites make two.
    EXPECT_EQ(soul->getReference(), 2);
    EXPECT_TRUE(glIsTexture(texture));
    const int withBoth = FObject::getLiveCount();

    first.reset();
    EXPECT_EQ(soul->getReference(), 1);
    EXPECT_TRUE(glIsTexture(texture));
    second->setMotion("m");
    second->setX(100);
    second->setY(500);
    // The shared definition must still draw in full after the other sprite has gone.
    EXPECT_EQ(drawn(second.get()), (Rect{100, 490, 110, 500}));
    // Only the first sprite's own default motion went.
    EXPECT_EQ(FObject::getLiveCount(), withBoth - 2);

    // Drops the last reference, which deletes the soul. The soul pointer must not be used after
    // this line.
    second.reset();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(FObject::getLiveCount(), before);
}

TEST_F(SpriteGL, DrawingAndHitTestingAllocateNothing) {
    image("w.opd", 10, 10, solid(10, 10, 255, 255, 255));
    // The leaf shows the image twice and is reached twice from the top, so one draw walks four
    // levels of items and draws four images.
    SpriteWriter::Frame leaf = frameOf({place(2, 5), place(2, 15)});
    leaf.polygons.push_back({1, {{0, 0}, {30, 0}, {30, 30}, {0, 30}}});
    FSprite* const sprite =
        make({{{2, 1, "top"}, {1, 3, "mid"}, {2, 4, "leaf"}, {0, 2, "w"}},
              {{1, {frameOf({place(3, 10), place(3, 60)})}}, {3, {frameOf({place(4, 0, 10)})}}, {4, {leaf}}},
              {{2, false, "w.png"}}});
    sprite->setMotion("top");
    sprite->setX(200);
    sprite->setY(400);
    sprite->setRotateZ(10);
    BoxCollide probe(225, 415);
    // The first draws let the GL driver make what it keeps for this state.
    for (int i = 0; i < 3; ++i) {
        sprite->draw();
    }
    newCalls = 0;
    countingNew = true;
    // No test macros inside the counted loop, since their own allocations could be counted as the
    // sprite's.
    for (int i = 0; i < 20; ++i) {
        sprite->draw();
        sprite->isCollision(&probe);
        sprite->nextFrame();
    }
    // Counting ends before the checks, which may allocate for themselves.
    countingNew = false;
    EXPECT_EQ(newCalls, 0);
    // Makes sure that the sprite really draws something; drawing nothing would also allocate
    // nothing.
    EXPECT_NE(drawn(sprite), Rect{});
}

namespace {

// Limits before rounding, because the cast alone would wrap: 260 would become 4 instead of 255.
unsigned char byte(const float v) {
    return static_cast<unsigned char>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

// An ellipse of the image's size with a soft edge, white at its heart shading towards `edge` at its rim.
Bytes ellipse(const int w, const int h, const Rgba edge, const float softness) {
    Bytes rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Adding half a pixel measures from pixel centres, which keeps the shape symmetrical:
            // with w = 26 the first and last columns give -0.96 and +0.96.
            const float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f);
            const float ny = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            const float d = std::sqrt(nx * nx + ny * ny);
            // In the corners d is above 1, and without this limit the colour would run on past the
            // edge colour.
            const float t = std::min(1.0f, d);
            // Opaque up to d = 1 - softness, then falling to 0 at the rim. With 0.12 the fade
            // begins at 0.88, and with 1.0 it starts at the centre, which makes a glow. The
            // softness has to be above 0.
            const float alpha = std::min(1.0f, std::max(0.0f, (1.0f - d) / softness));
            rgba.insert(rgba.end(), {byte(255 + (edge.r - 255) * t), byte(255 + (edge.g - 255) * t),
                                     byte(255 + (edge.b - 255) * t), byte(255 * alpha)});
        }
    }
    return rgba;
}

// Top to bottom from one colour to another, with a faint diagonal sheen.
Bytes gradient(const int w, const int h, const Rgba top, const Rgba bottom) {
    Bytes rgba;
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly the bottom colour. The height has to be at
        // least 2.
        const float t = static_cast<float>(y) / (h - 1);
        for (int x = 0; x < w; ++x) {
            // Adds or takes away up to 12. It depends on x + y, so the bands run diagonally, and
            // one wave takes about 628 steps of that sum.
            const float sheen = 12.0f * std::sin((x + y) * 0.01f);
            rgba.insert(rgba.end(), {byte(top.r + (bottom.r - top.r) * t + sheen),
                                     byte(top.g + (bottom.g - top.g) * t + sheen),
                                     byte(top.b + (bottom.b - top.b) * t + sheen), 255});
        }
    }
    return rgba;
}

// The colours are percentages, so 100 leaves a channel as it is.
Placement tinted(const int id, const float dx, const float dy, const int r, const int g, const int b) {
    Placement p = place(id, dx, dy);
    p.red = r;
    p.green = g;
    p.blue = b;
    return p;
}

}  // namespace

TEST_F(SpriteGL, DemoScreenshotOfANestedTurnedColouredSprite) {
    image("bg.opd", 640, 960, gradient(640, 960, {18, 24, 64}, {20, 110, 120}));
    image("petal.opd", 26, 64, ellipse(26, 64, {210, 210, 225}, 0.12f));
    image("disc.opd", 44, 44, ellipse(44, 44, {230, 120, 30}, 0.08f));
    image("glow.opd", 150, 150, ellipse(150, 150, {120, 120, 255}, 1.0f));

    // "petal" hangs one petal image above its origin; "flower" turns eight petals round a glowing disc;
    // "show" places three flowers with their own colours, turns and sizes.
    const int bg = 10, petalImage = 11, disc = 12, glow = 13, petal = 3, flower = 2;
    std::vector<Placement> bloom;
    // An image hangs to the right of and below its placement. Moving it left and up by half its
    // size, here 75 of 150, puts its middle on the flower's origin. The disc uses 22 of 44 in the
    // same way.
    Placement halo = place(glow, -75, 75);
    halo.blend = 9;
    halo.alpha = 55;
    bloom.push_back(halo);
    for (int k = 0; k < 8; ++k) {
        Placement p = k % 2 == 0 ? tinted(petal, 0, 0, 100, 100, 100) : tinted(petal, 0, 0, 85, 85, 100);
        // The angle turns the whole petal timeline about the flower's origin. The image inside it
        // starts 12 above that point, so the eight petals stand in a ring instead of each turning
        // about its own corner.
        p.rotation = 45.0f * k;
        bloom.push_back(p);
    }
    bloom.push_back(place(disc, -22, 22));
    Placement big = tinted(flower, 0, 40, 100, 55, 70);
    big.scaleX = 1.6f;
    big.scaleY = 1.6f;
    Placement left = tinted(flower, -170, -260, 45, 80, 100);
    left.rotation = 20;
    Placement right = tinted(flower, 165, 270, 100, 90, 35);
    right.rotation = -15;
    right.scaleX = 1.1f;
    right.scaleY = 1.1f;
    const Sprite sprite{{{2, 1, "show"},
                         {1, flower, "flower"},
                         {2, petal, "petal"},
                         {2, 4, "back"},
                         {0, bg, "bg"},
                         {0, petalImage, "p"},
                         {0, disc, "d"},
                         {0, glow, "g"}},
                        {{petal, {frameOf({place(petalImage, -13, 76)})}},
                         {flower, {frameOf(bloom)}},
                         {1, {frameOf({big, left, right})}},
                         {4, {frameOf({place(bg, -320, 480)})}}},
                        {{bg, false, "bg.png"},
                         {petalImage, false, "petal.png"},
                         {disc, false, "disc.png"},
                         {glow, false, "glow.png"}}};
    FSprite* const back = make(sprite);
    FSpriteSoul* const soul = back->getSpriteSoul();
    // This sprite and the next share the soul with the one from make. Both are destroyed when the
    // test returns, so the fixture's sprite holds the last reference.
    FSprite show(soul);
    FSprite small(soul);
    back->setMotion("back");
    show.setMotion("show");
    small.setMotion("flower");
    // With the sprite in the middle of the surface, the offset (-320, 480) of the background puts
    // its top left corner at (0, 960), and the 640 x 960 image fills the whole picture.
    for (FSprite* s : {back, &show}) {
        s->setX(320);
        s->setY(480);
    }
    show.setRotateZ(12);
    small.setX(540);
    small.setY(110);
    small.setFlip(1);
    small.setScaled(0.55f, 0.55f);
    SP_PROPERTY soft;
    // These factors multiply the flower's own colours, so the small flower is paler and has less
    // green while the big ones keep theirs.
    soft.alpha = 0.8f;
    soft.green = 0.6f;
    small.setProperty(soft);

    clear();
    back->draw();
    show.draw();
    small.draw();
    // The centre of the big flower is its gold disc.
    const Rgba centre = pixel(320 - 8, 480 + 40 + 2);
    // Turning the flower's offset (0, 40) by 12 degrees moves its centre about 8 to the left,
    // hence the point read above. The background has a red of at most 20 + 12 = 32 there, so a
    // value over 150 has to come from the flower.
    EXPECT_GT(centre.r, 150);
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    // Sends out whatever is still queued, so that it is part of the picture that gets saved.
    GraphicsGL::flush();
    // Checks only that the file could be written. The picture itself is for looking at and is not
    // compared with anything.
    EXPECT_TRUE(engine::writeScreenshot(shots + "/sprite-demo.png", kWidth, kHeight));
}
