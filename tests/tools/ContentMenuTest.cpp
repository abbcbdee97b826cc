// The menu set as the game loads it: the background behind every screen, the frame's lamp, the six game
// buttons, the loading spinner and the boot logo, drawn into a headless surface where the screens put them
// on both phone heights, and a contact sheet for people to look at (build/screenshots/contact-menu.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/Language.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "sprite/BoxCollide.h"
#include "sprite/FOpenSprite.h"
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

// Large enough for the contact sheet; the checks draw into a phone-sized corner of it.
constexpr int kSurfaceW = 1920;
constexpr int kSurfaceH = 1136;
constexpr int kPhoneW = 640;
constexpr int kHeights[] = {960, 1136};
constexpr int kLevelButtons = 6;
constexpr int kSlotX[] = {-150, 150, -150, 150};
constexpr int kSlotY[] = {100, 100, -100, -100};
constexpr int kLampDX = 270;
constexpr int kLampDY = 436;
constexpr int kSpinnerDY = 50;
constexpr int kLogoDY = 80;

using readback::Rect;
using readback::Rgba;

std::string buttonName(const int i) {
    return std::to_string(1001 + i);
}

int brightness(const Rgba c) {
    return c.r + c.g + c.b;
}

// The whole phone's pixels, bottom row first.
std::vector<unsigned char> grab(const int w, const int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GraphicsGL::flush();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

long difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum;
}

class ContentMenu : public testworld::WorldTest {
protected:
    // A surface wide enough for several phone screens side by side; the renderer starts as one of them.
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = kSurfaceW;
        options.height = kSurfaceH;
        options.renderer = false;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        Language::setLanguage("base");
        GraphicsGL::init(kPhoneW, 960);
        SpriteList::loadUI();
    }

    // Draws from here on into a w x h screen whose bottom-left corner is the surface's pixel (x, y).
    static void screen(const int x, const int y, const int w, const int h) {
        GraphicsGL::flush();
        glViewport(x, y, w, h);
        GraphicsGL::initMatrix(w, h);
    }

    // An instance of its own of a catalogue sprite, as widgets and the game buttons make them; it knows its
    // motion names, which the catalogue's shared sprite does not.
    static std::unique_ptr<FSprite> own(FSprite* shared) {
        return std::make_unique<FSprite>(shared != nullptr ? shared->getSpriteSoul() : nullptr);
    }

    static std::unique_ptr<FSprite> logo() {
        return std::make_unique<FSprite>(FOpenSprite::load("base/ui/logo/"));
    }
};

}  // namespace

TEST_F(ContentMenu, EveryNameLoadsWithTheMotionsItsCallersChoose) {
    struct Case {
        std::string name;
        FSprite* (*get)(const std::string&);
        std::vector<std::string> motions;
    };
    std::vector<Case> cases = {{"bg", SpriteList::getMenuSprite, {"s1"}},
                               {"led", SpriteList::getMenuSprite, {"off", "on", "flash"}},
                               {"load", SpriteList::getLoadSprite, {"s1"}}};
    for (int i = 0; i < kLevelButtons; ++i) {
        cases.push_back({buttonName(i), SpriteList::getMenuSprite, {"up", "down"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<FSprite> sprite = own(c.get(c.name));
        ASSERT_NE(sprite->getSpriteSoul(), nullptr);
        for (const std::string& motion : c.motions) {
            const std::vector<std::string>& names = sprite->getMotionNames();
            EXPECT_NE(std::find(names.begin(), names.end(), motion), names.end()) << motion;
            // Something shows in every motion, near where the sprite stands.
            screen(0, 0, kPhoneW, 1136);
            clear();
            drawAt(sprite.get(), motion.c_str(), 0, 320, 568);
            const Rect ink = readback::inked(kPhoneW, 1136);
            EXPECT_GT(ink.right - ink.left, 20) << motion << " " << ink;
            EXPECT_GT(ink.top - ink.bottom, 20) << motion << " " << ink;
        }
    }
    // The boot screen reads the logo's directory itself, outside the catalogue.
    const std::unique_ptr<FSprite> boot = logo();
    ASSERT_NE(boot->getSpriteSoul(), nullptr);
    const std::vector<std::string>& names = boot->getMotionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "s1"), names.end());
}

TEST_F(ContentMenu, TheBackgroundCoversBothPhoneHeightsAndStaysDark) {
    FSprite* const bg = SpriteList::getMenuSprite("bg");
    for (const int h : kHeights) {
        SCOPED_TRACE(h);
        screen(0, 0, kPhoneW, h);
        // Magenta shows wherever the picture leaves a gap or is see-through.
        clear(1, 0, 1);
        drawAt(bg, "s1", 0, 0, 0);
        const std::vector<unsigned char> pixels = grab(kPhoneW, h);
        long sum = 0;
        int gaps = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            gaps += pixels[i] > 200 && pixels[i + 1] < 40 && pixels[i + 2] > 200 ? 1 : 0;
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        }
        EXPECT_EQ(gaps, 0);
        // White letters and candy colours must stand out on it everywhere.
        EXPECT_LT(sum / (static_cast<long>(kPhoneW) * h), 3 * 70);
        for (const int y : {2, h / 2, h - 3}) {
            EXPECT_LT(brightness(readback::pixel(320, y)), 3 * 110) << y;
        }
    }
}

TEST_F(ContentMenu, GameButtonsFitTheirSlotsAndAreHitOnTheirFaceOnly) {
    for (const int h : kHeights) {
        const int cx = kPhoneW / 2;
        const int cy = h / 2;
        screen(0, 0, kPhoneW, h);
        for (int i = 0; i < kLevelButtons; ++i) {
            SCOPED_TRACE(buttonName(i) + " on " + std::to_string(h));
            const std::unique_ptr<FSprite> button = own(SpriteList::getMenuSprite(buttonName(i)));
            const int x = cx + kSlotX[i % 4];
            const int y = cy + kSlotY[i % 4];
            std::vector<unsigned char> looks[2];
            const char* const motions[] = {"up", "down"};
            for (int m = 0; m < 2; ++m) {
                clear();
                drawAt(button.get(), motions[m], 0, x, y);
                // Inside its own slot, so that neighbours and the arrows below never touch it.
                const Rect ink = readback::inked(kPhoneW, h);
                EXPECT_GE(ink.left, x - 148) << ink;
                EXPECT_LE(ink.right, x + 148) << ink;
                EXPECT_GE(ink.bottom, y - 98) << ink;
                EXPECT_LE(ink.top, y + 98) << ink;
                EXPECT_GE(ink.right - ink.left, 200) << ink;
                EXPECT_GE(ink.top - ink.bottom, 140) << ink;
                looks[m] = grab(kPhoneW, h);

                struct Probe {
                    int dx, dy;
                    bool hit;
                };
                for (const Probe p : {Probe{0, 0, true}, Probe{-105, 70, true}, Probe{105, 70, true},
                                      Probe{-105, -70, true}, Probe{105, -70, true}, Probe{0, 85, true},
                                      Probe{0, -80, true}, Probe{-135, 0, false}, Probe{135, 0, false},
                                      Probe{0, 102, false}, Probe{0, -102, false}, Probe{-135, 102, false}}) {
                    BoxCollide probe(x + p.dx, y + p.dy);
                    EXPECT_EQ(button->isCollision(&probe) != 0, p.hit)
                        << motions[m] << " " << p.dx << ", " << p.dy;
                }
            }
            // The pressed look is plainly different from the resting one.
            EXPECT_GT(difference(looks[0], looks[1]), 200L * 180 * 30);
        }
    }
}

TEST_F(ContentMenu, TheFirstButtonStandsOutAsTheWayToPlay) {
    // The body below the face's middle: the first button is a bright candy, the locked ones are dull.
    screen(0, 0, kPhoneW, 960);
    std::vector<int> saturation;
    for (int i = 0; i < kLevelButtons; ++i) {
        const std::unique_ptr<FSprite> button = own(SpriteList::getMenuSprite(buttonName(i)));
        clear();
        drawAt(button.get(), "up", 0, 320, 480);
        const Rgba c = readback::pixel(320 - 100, 480 - 40);
        saturation.push_back(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}));
    }
    for (int i = 1; i < kLevelButtons; ++i) {
        EXPECT_GE(saturation[0], saturation[i] + 40) << buttonName(i);
    }
}

TEST_F(ContentMenu, TheLampStaysOnScreenLightsBrieflyAndBlinksWhenItFlashes) {
    const std::unique_ptr<FSprite> lamp = own(SpriteList::getMenuSprite("led"));
    for (const int h : kHeights) {
        SCOPED_TRACE(h);
        const int x = kPhoneW / 2 + kLampDX;
        const int y = h / 2 + kLampDY;
        screen(0, 0, kPhoneW, h);
        for (const char* motion : {"off", "on", "flash"}) {
            clear();
            drawAt(lamp.get(), motion, 0, x, y);
            const Rect ink = readback::inked(kPhoneW, h);
            EXPECT_GE(ink.left, x - 50) << motion << " " << ink;
            EXPECT_LT(ink.right, kPhoneW) << motion << " " << ink;
            EXPECT_LT(ink.top, h) << motion << " " << ink;
            EXPECT_GE(ink.right - ink.left, 30) << motion << " " << ink;
        }
    }
    // Both lit motions end, so that the frame's lamp falls back to "off".
    const int on = length(lamp.get(), "on");
    EXPECT_GE(on, 8);
    EXPECT_LE(on, 40);
    const int flash = length(lamp.get(), "flash");
    EXPECT_GE(flash, 24);
    EXPECT_LE(flash, 120);

    // The bulb's middle: dark at rest, bright when lit; a flash goes dark and bright again at least twice.
    screen(0, 0, kPhoneW, 960);
    clear();
    drawAt(lamp.get(), "off", 0, 100, 100);
    const int dark = brightness(readback::pixel(100, 100));
    clear();
    drawAt(lamp.get(), "on", 0, 100, 100);
    const int lit = brightness(readback::pixel(100, 100));
    EXPECT_GE(lit, dark + 250);
    int changes = 0;
    bool bright = true;
    for (int frame = 0; frame < flash; ++frame) {
        clear();
        drawAt(lamp.get(), "flash", frame, 100, 100);
        const bool now = brightness(readback::pixel(100, 100)) > (dark + lit) / 2;
        changes += now != bright ? 1 : 0;
        bright = now;
    }
    EXPECT_GE(changes, 4);
}

TEST_F(ContentMenu, TheSpinnerTurnsEvenlyAndLoopsWithoutAJump) {
    FSprite* const spinner = SpriteList::getLoadSprite("load");
    const int frames = length(spinner, "s1");
    ASSERT_GE(frames, 24);
    ASSERT_LT(frames, 1000);
    const int x = 160;
    const int y = 200;
    screen(0, 0, 320, 400);
    std::vector<std::vector<unsigned char>> looks;
    for (int frame = 0; frame <= frames; ++frame) {
        clear();
        drawAt(spinner, "s1", frame, x, y);
        looks.push_back(grab(320, 400));
        const Rect ink = readback::inked(320, 400);
        EXPECT_GE(ink.left, x - 70) << frame;
        EXPECT_LE(ink.right, x + 70) << frame;
        EXPECT_GE(ink.bottom, y - 70) << frame;
        EXPECT_LE(ink.top, y + 70) << frame;
    }
    // Once round it is where it began; every step, the one back to the start included, moves as much.
    EXPECT_EQ(difference(looks[0], looks[frames]), 0);
    std::vector<long> steps;
    for (int frame = 0; frame < frames; ++frame) {
        steps.push_back(difference(looks[frame], looks[frame + 1]));
    }
    const long least = *std::min_element(steps.begin(), steps.end());
    const long most = *std::max_element(steps.begin(), steps.end());
    EXPECT_GT(least, 0);
    EXPECT_LE(most, least * 3 / 2) << least << " .. " << most;
}

TEST_F(ContentMenu, TheLogoSitsInsideBothScreensClearOfTheLamp) {
    const std::unique_ptr<FSprite> boot = logo();
    ASSERT_NE(boot->getSpriteSoul(), nullptr);
    for (const int h : kHeights) {
        SCOPED_TRACE(h);
        screen(0, 0, kPhoneW, h);
        clear();
        drawAt(boot.get(), "s1", 0, kPhoneW / 2, h / 2 + kLogoDY);
        const Rect ink = readback::inked(kPhoneW, h);
        EXPECT_GE(ink.left, 20) << ink;
        EXPECT_LE(ink.right, kPhoneW - 20) << ink;
        EXPECT_GE(ink.right - ink.left, 400) << ink;
        EXPECT_GE(ink.top - ink.bottom, 120) << ink;
        EXPECT_LT(ink.top, h / 2 + kLampDY - 40) << ink;
    }
}

TEST_F(ContentMenu, ContactSheet) {
    FSprite* const bg = SpriteList::getMenuSprite("bg");
    const std::unique_ptr<FSprite> lamp = own(SpriteList::getMenuSprite("led"));
    std::vector<std::unique_ptr<FSprite>> buttons;
    for (int i = 0; i < kLevelButtons; ++i) {
        buttons.push_back(own(SpriteList::getMenuSprite(buttonName(i))));
    }
    screen(0, 0, kSurfaceW, kSurfaceH);
    clear(18 / 255.0f, 28 / 255.0f, 70 / 255.0f);

    // Left: the menu's first page on a tall phone, the first button pressed and the lamp lit.
    screen(0, 0, kPhoneW, 1136);
    drawAt(bg, "s1", 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        drawAt(buttons[i].get(), i == 0 ? "down" : "up", 0, 320 + kSlotX[i], 568 + kSlotY[i]);
    }
    drawAt(lamp.get(), "on", 0, 320 + kLampDX, 568 + kLampDY);

    // Middle: the boot screen on a short phone, and the loading spinner above it.
    screen(kPhoneW, 0, kPhoneW, 960);
    drawAt(bg, "s1", 0, 0, 0);
    const std::unique_ptr<FSprite> boot = logo();
    drawAt(boot.get(), "s1", 0, 320, 480 + kLogoDY);
    drawAt(lamp.get(), "flash", 0, 320 + kLampDX, 480 + kLampDY);
    drawAt(buttons[4].get(), "up", 0, 320 + kSlotX[2], 480 + kSlotY[2] - 100);
    drawAt(buttons[5].get(), "up", 0, 320 + kSlotX[3], 480 + kSlotY[3] - 100);
    screen(kPhoneW, 960, kPhoneW, 176);
    FSprite* const spinner = SpriteList::getLoadSprite("load");
    for (int k = 0; k < 4; ++k) {
        drawAt(spinner, "s1", k * 6, 90 + k * 150, 88);
    }

    // Right: every button up and pressed, then the lamp's motions frame by frame.
    screen(2 * kPhoneW, 0, kPhoneW, kSurfaceH);
    for (int i = 0; i < kLevelButtons; ++i) {
        buttons[i]->setScaled(0.6f, 0.6f);
        drawAt(buttons[i].get(), "up", 0, 100 + (i % 3) * 200, 1060 - (i / 3) * 250);
        drawAt(buttons[i].get(), "down", 0, 100 + (i % 3) * 200, 1060 - (i / 3) * 250 - 120);
    }
    const char* const motions[] = {"off", "on", "flash"};
    for (int m = 0; m < 3; ++m) {
        for (int k = 0; k < 10; ++k) {
            drawAt(lamp.get(), motions[m], k * 4, 40 + k * 62, 500 - m * 90);
        }
    }
    EXPECT_FALSE(readback::pixel(2 * kPhoneW + 100, 1060) == readback::pixel(2 * kPhoneW + 5, 5));

    screen(0, 0, kSurfaceW, kSurfaceH);
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/contact-menu.png", kSurfaceW, kSurfaceH));
}
