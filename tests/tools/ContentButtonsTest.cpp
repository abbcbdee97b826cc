// The buttons of ui/button/ that the resource build makes from assets/content/buttons/, loaded through the
// catalogue as the screens load them: the motions the widgets select, a hit area that matches the face,
// press and release animations that end, faces that stay on the screen where the screens put them, and a
// contact sheet for people to look at (build/screenshots/contact-buttons.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/Language.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/BoxCollide.h"
#include "sprite/FItem.h"
#include "sprite/FPixel.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "support/TestWorld.h"

namespace {

using spriteplay::clear;
using spriteplay::drawAt;
using spriteplay::length;

// Wide enough for the contact sheet: a grid of motions and two phone screens beside it.
constexpr int kWidth = 2660;
constexpr int kHeight = 1136;
constexpr float kBoard[3] = {18 / 255.0f, 28 / 255.0f, 70 / 255.0f};

using readback::Rect;
using readback::Rgba;

// A push button's visible face, centred on the sprite's origin: a disc when width == height, else a pill
// (a rectangle with round ends) of that size.
struct Face {
    const char* name;
    int width;
    int height;
};

constexpr Face kButtons[] = {{"close", 88, 88},   {"pause", 88, 88},  {"left", 88, 88},  {"right", 88, 88},
                             {"resume", 128, 88}, {"exit2", 128, 88}, {"exit", 200, 88}, {"ok", 128, 88},
                             {"daily", 200, 88},  {"name", 200, 88}};
constexpr Face kSwitch = {"music", 108, 108};

// Whether (x, y) lies on the face, with `grow` units added all round.
bool onFace(const Face& f, const double x, const double y, const double grow) {
    const double r = f.height / 2.0 + grow;
    const double reach = std::max(0.0, f.width / 2.0 - f.height / 2.0);
    const double cx = std::max(0.0, std::abs(x) - reach);
    return cx * cx + y * y <= r * r;
}

class ContentButtons : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = kWidth;
        options.height = kHeight;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        Language::setLanguage("base");
        SpriteList::loadUI();
    }

    // A sprite of its own over the catalogue's definition, as a push button makes one.
    static std::unique_ptr<FSprite> instance(const char* name) {
        FSprite* const shared = SpriteList::getButtonSprite(name);
        if (shared == nullptr || shared->getSpriteSoul() == nullptr) {
            return nullptr;
        }
        return std::make_unique<FSprite>(shared->getSpriteSoul());
    }

    // Probes round the face in every frame of the motion: inside hits, 10 units outside does not.
    static void expectHitsTheFace(FSprite* sprite, const Face& f, const char* motion, const int x,
                                  const int y) {
        sprite->setX(static_cast<float>(x));
        sprite->setY(static_cast<float>(y));
        sprite->setMotion(motion);
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(std::string(motion) + " frame " + std::to_string(frame));
            for (int step = 0; step < 16; ++step) {
                const double a = step * 3.14159265358979 / 8;
                const double dx = std::cos(a);
                const double dy = std::sin(a);
                // Walk out from the centre to the face's edge in this direction.
                double edge = 0;
                while (onFace(f, dx * (edge + 1), dy * (edge + 1), 0)) {
                    edge += 1;
                }
                for (const double d : {0.0, edge * 0.5, edge * 0.85}) {
                    BoxCollide in(x + static_cast<int>(std::lround(dx * d)),
                                  y + static_cast<int>(std::lround(dy * d)));
                    EXPECT_NE(sprite->isCollision(&in), 0) << "inside at " << dx * d << ", " << dy * d;
                }
                const double out = edge + 10;
                BoxCollide away(x + static_cast<int>(std::lround(dx * out)),
                                y + static_cast<int>(std::lround(dy * out)));
                EXPECT_EQ(sprite->isCollision(&away), 0) << "outside at " << dx * out << ", " << dy * out;
            }
            if (sprite->isOver()) {
                break;
            }
            sprite->nextFrame();
        }
    }
};

int brightness(const Rgba c) {
    return c.r + c.g + c.b;
}

bool has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST_F(ContentButtons, EachButtonHasTheWidgetsMotionsAndIsHitOnItsFaceOnly) {
    for (const Face& f : kButtons) {
        SCOPED_TRACE(f.name);
        const std::unique_ptr<FSprite> button = instance(f.name);
        ASSERT_NE(button, nullptr);
        for (const char* motion : {"up", "down", "press", "release"}) {
            EXPECT_TRUE(has(button->getMotionNames(), motion)) << motion;
        }
        const FItem* const face = button->getSpriteSoul()->getItem("face");
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->getPixel(), nullptr);
        ASSERT_NE(face->getPixel()->getTexture(), nullptr);
        // The picture holds the face with a margin for its shadow, and no more.
        EXPECT_GE(face->getPixel()->getTexture()->getWidth(), f.width);
        EXPECT_LE(face->getPixel()->getTexture()->getWidth(), f.width + 16);
        EXPECT_GE(face->getPixel()->getTexture()->getHeight(), f.height);
        EXPECT_LE(face->getPixel()->getTexture()->getHeight(), f.height + 16);
        for (const char* motion : {"up", "down", "press", "release"}) {
            expectHitsTheFace(button.get(), f, motion, 400, 300);
        }

        // Drawn alone on black, the face is centred on the origin and as large as its hit area.
        clear();
        drawAt(button.get(), "up", 0, 400, 300);
        const Rect ink = readback::inked(kWidth, kHeight);
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 400, 2) << ink;
        EXPECT_NEAR((ink.bottom + ink.top) / 2.0, 300, 4) << ink;
        EXPECT_GE(ink.right - ink.left, f.width) << ink;
        EXPECT_LE(ink.right - ink.left, f.width + 12) << ink;
        EXPECT_GE(ink.top - ink.bottom, f.height) << ink;
        EXPECT_LE(ink.top - ink.bottom, f.height + 12) << ink;
    }
}

TEST_F(ContentButtons, PressAndReleaseEndSoonAndTheHeldButtonLooksPressed) {
    for (const Face& f : kButtons) {
        SCOPED_TRACE(f.name);
        const std::unique_ptr<FSprite> button = instance(f.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(length(button.get(), "up"), 1);
        EXPECT_EQ(length(button.get(), "down"), 1);
        const int press = length(button.get(), "press");
        const int release = length(button.get(), "release");
        EXPECT_GE(press, 4);
        EXPECT_LE(press, 8);
        EXPECT_GE(release, 4);
        EXPECT_LE(release, 10);

        // Held, the face is smaller and brighter; the release settles on exactly the idle look.
        const int x = 400;
        const int y = 300;
        const int px = x - f.width / 4;
        const int py = y - f.height / 4;
        clear();
        drawAt(button.get(), "up", 0, x, y);
        const Rect idle = readback::inked(kWidth, kHeight);
        const Rgba idleBody = readback::pixel(px, py);
        clear();
        drawAt(button.get(), "down", 0, x, y);
        const Rect held = readback::inked(kWidth, kHeight);
        EXPECT_LT(held.right - held.left, idle.right - idle.left - 4) << held << " vs " << idle;
        EXPECT_LT(held.top - held.bottom, idle.top - idle.bottom - 4) << held << " vs " << idle;
        EXPECT_GE(brightness(readback::pixel(px, py)), brightness(idleBody) + 30);
        clear();
        drawAt(button.get(), "release", release - 1, x, y);
        EXPECT_EQ(readback::inked(kWidth, kHeight), idle);
        EXPECT_EQ(readback::pixel(px, py), idleBody);
    }
}

TEST_F(ContentButtons, TheSoundSwitchShowsTwoStatesThatAreHitOnTheDisc) {
    // The switch draws the catalogue's sprite itself.
    FSprite* const sound = SpriteList::getButtonSprite(kSwitch.name);
    ASSERT_NE(sound, nullptr);
    const std::unique_ptr<FSprite> names = instance(kSwitch.name);
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(has(names->getMotionNames(), "yes"));
    EXPECT_TRUE(has(names->getMotionNames(), "no"));
    for (const char* motion : {"yes", "no"}) {
        expectHitsTheFace(sound, kSwitch, motion, 400, 300);
    }

    // The two states differ over much of the disc, and "no" is the duller one.
    std::vector<unsigned char> on(static_cast<size_t>(kSwitch.width) * kSwitch.height * 4);
    std::vector<unsigned char> off(on.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    clear();
    drawAt(sound, "yes", 0, 400, 300);
    GraphicsGL::flush();
    glReadPixels(400 - kSwitch.width / 2, 300 - kSwitch.height / 2, kSwitch.width, kSwitch.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, on.data());
    clear();
    drawAt(sound, "no", 0, 400, 300);
    GraphicsGL::flush();
    glReadPixels(400 - kSwitch.width / 2, 300 - kSwitch.height / 2, kSwitch.width, kSwitch.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, off.data());
    int differing = 0;
    long saturationOn = 0;
    long saturationOff = 0;
    for (size_t i = 0; i < on.size(); i += 4) {
        const int d =
            std::abs(on[i] - off[i]) + std::abs(on[i + 1] - off[i + 1]) + std::abs(on[i + 2] - off[i + 2]);
        differing += d > 60 ? 1 : 0;
        saturationOn += std::max({on[i], on[i + 1], on[i + 2]}) - std::min({on[i], on[i + 1], on[i + 2]});
        saturationOff +=
            std::max({off[i], off[i + 1], off[i + 2]}) - std::min({off[i], off[i + 1], off[i + 2]});
    }
    EXPECT_GE(differing, kSwitch.width * kSwitch.height / 3);
    EXPECT_LT(saturationOff * 2, saturationOn);
}

TEST_F(ContentButtons, EveryButtonStaysOnTheScreenWhereTheScreensPutIt) {
    // Offsets from the screen centre: the frame's pause button, the menu's arrows, the dialogs' buttons.
    struct Place {
        const char* name;
        const char* motions[4];
        int dx, dy;
    };
    const Place places[] = {
        {"pause", {"up", "down", "press", "release"}, 253, -414},
        {"left", {"up", "down", "press", "release"}, -250, -280},
        {"right", {"up", "down", "press", "release"}, 250, -280},
        {"close", {"up", "down", "press", "release"}, 250, -300},
        {"exit2", {"up", "down", "press", "release"}, -250, -300},
        {"resume", {"up", "down", "press", "release"}, 250, -300},
        {"exit", {"up", "down", "press", "release"}, 180, -300},
        {"daily", {"up", "down", "press", "release"}, -200, -300},
        {"daily", {"up", "down", "press", "release"}, -180, -300},
        {"ok", {"up", "down", "press", "release"}, 200, -300},
        {"name", {"up", "down", "press", "release"}, 0, -110},
        {"music", {"yes", "no", nullptr, nullptr}, 0, 50},
    };
    for (const int screenHeight : {960, 1136}) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.name) + " on 640 x " + std::to_string(screenHeight));
            const std::unique_ptr<FSprite> sprite = instance(p.name);
            ASSERT_NE(sprite, nullptr);
            for (const char* motion : p.motions) {
                if (motion == nullptr) {
                    continue;
                }
                for (int frame = 0; frame < length(sprite.get(), motion); ++frame) {
                    clear();
                    drawAt(sprite.get(), motion, frame, 320 + p.dx, screenHeight / 2 + p.dy);
                    const Rect ink = readback::inked(kWidth, kHeight);
                    EXPECT_GE(ink.left, 0) << motion << " " << frame << ": " << ink;
                    EXPECT_LE(ink.right, 640) << motion << " " << frame << ": " << ink;
                    EXPECT_GE(ink.bottom, 0) << motion << " " << frame << ": " << ink;
                }
            }
        }
    }
}

TEST_F(ContentButtons, ContactSheetOnTheBoard) {
    clear(kBoard[0], kBoard[1], kBoard[2]);
    // The grid: one row per sprite; idle, two press frames, held, the release's peak and its end.
    struct Shot {
        const char* motion;
        int frame;
    };
    const Shot shots[] = {{"up", 0}, {"press", 1}, {"press", 3}, {"down", 0}, {"release", 2}, {"release", 7}};
    const int pitchX = 165;
    const int pitchY = 120;
    const int top = kHeight - 80;
    int row = 0;
    for (const Face& f : kButtons) {
        const std::unique_ptr<FSprite> button = instance(f.name);
        ASSERT_NE(button, nullptr) << f.name;
        for (int c = 0; c < 6; ++c) {
            const int pitch = f.width > 150 ? 215 : pitchX;
            drawAt(button.get(), shots[c].motion, shots[c].frame, 120 + c * pitch, top - row * pitchY);
        }
        ++row;
    }
    FSprite* const sound = SpriteList::getButtonSprite(kSwitch.name);
    ASSERT_NE(sound, nullptr);
    drawAt(sound, "yes", 0, 120, top - row * pitchY - 10);
    drawAt(sound, "no", 0, 120 + pitchX, top - row * pitchY - 10);

    // Two phone screens as the game lays them out: the pause dialog in a round and the menu, each with
    // the frame's pause button.
    struct Placed {
        const char* name;
        const char* motion;
        int dx, dy;
    };
    const Placed pauseScreen[] = {{"exit2", "up", -250, -300},
                                  {"resume", "up", 250, -300},
                                  {"music", "yes", 0, 50},
                                  {"pause", "up", 253, -414}};
    const Placed menuScreen[] = {{"left", "up", -250, -280},
                                 {"right", "up", 250, -280},
                                 {"pause", "up", 253, -414},
                                 {"close", "down", 250, -100},
                                 {"exit", "up", -150, -100}};
    const int screenLeft[] = {kWidth - 2 * 640 - 20, kWidth - 640};
    const int screenBottom = (kHeight - 960) / 2;
    for (int s = 0; s < 2; ++s) {
        GraphicsGL::flush();
        glEnable(GL_SCISSOR_TEST);
        glScissor(screenLeft[s], screenBottom, 640, 960);
        glClearColor(10 / 255.0f, 16 / 255.0f, 44 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        const int cx = screenLeft[s] + 320;
        const int cy = screenBottom + 480;
        const Placed* const list = s == 0 ? pauseScreen : menuScreen;
        const int count = s == 0 ? 4 : 5;
        for (int i = 0; i < count; ++i) {
            const std::unique_ptr<FSprite> sprite = instance(list[i].name);
            ASSERT_NE(sprite, nullptr);
            drawAt(sprite.get(), list[i].motion, 0, cx + list[i].dx, cy + list[i].dy);
        }
    }
    EXPECT_FALSE(readback::pixel(120, top) == readback::pixel(5, 5));
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(dir + "/contact-buttons.png", kWidth, kHeight));
}
