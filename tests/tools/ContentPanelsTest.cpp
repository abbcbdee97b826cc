// The frames and passages that the resource build makes from assets/content/panels/, loaded through the
// game's catalogue and drawn headless on both design heights: the screen frame keeps to the edges, the
// passage's doors hide the whole screen when shut and nothing when open, the board's frame leaves the
// score bar and the board clear, the ribbons pop in and end, and a contact sheet for people to look at
// (build/screenshots/contact-panels.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/Language.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/FItem.h"
#include "sprite/FPixel.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "support/TestWorld.h"

namespace {

using spriteplay::drawAt;

constexpr int kWidth = 640;
// The board's navy, which every screen's background is close to.
constexpr int kNavy[3] = {18, 28, 70};
// A colour no picture of the set uses, to tell drawn pixels from untouched ones.
constexpr int kProbe[3] = {0, 255, 0};
constexpr int kDesignHeights[] = {960, 1136};
constexpr int kBlack[3] = {0, 0, 0};

using readback::Rect;
using readback::Rgba;

// The score bar's track, relative to the screen centre.
constexpr int kBarX = -153;
constexpr int kBarY = 350;
constexpr int kBarW = 306;
constexpr int kBarH = 60;

class ContentPanels : public ::testing::Test {
protected:
    void TearDown() override { world_.close(); }

    // A fresh world and catalogue of the given size, drawing in screen units one to one.
    void open(const int width, const int height) {
        testworld::Options options;
        options.width = width;
        options.height = height;
        ASSERT_TRUE(world_.open(options));
        Language::setLanguage("base");
        SpriteList::loadUI();
        width_ = width;
        height_ = height;
    }

    static void clear(const int* rgb) {
        glClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1);
        GraphicsGL::flush();
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // How many pixels of the rectangle (x, y, w, h) differ from `rgb`, read in one go.
    static int changed(const int x, const int y, const int w, const int h, const int* rgb) {
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GraphicsGL::flush();
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            count += pixels[i] != rgb[0] || pixels[i + 1] != rgb[1] || pixels[i + 2] != rgb[2] ? 1 : 0;
        }
        return count;
    }

    int centreX() const { return width_ / 2; }
    int centreY() const { return height_ / 2; }

    testworld::World world_;
    int width_ = 0;
    int height_ = 0;
};

bool hasMotion(FSprite* sprite, const char* motion) {
    return sprite->getSpriteSoul() != nullptr && sprite->getSpriteSoul()->getItem(motion) != nullptr;
}

}  // namespace

TEST_F(ContentPanels, EverySpriteHasTheMotionsItsCallersChooseAndTheyEndInTime) {
    open(kWidth, 960);
    struct Case {
        const char* name;
        bool game;  // the game set, else the panel set
        const char* motion;
        int minFrames, maxFrames;
    };
    // The frames are still pictures; the doors take about 0.3 s each way; the ribbons about 1.5 s.
    for (const Case c : {Case{"panel1", false, "s1", 1, 1}, Case{"panel2", false, "show", 15, 24},
                         Case{"panel2", false, "close", 15, 24}, Case{"frame_line", true, "s1", 1, 1},
                         Case{"you_win", true, "s1", 80, 100}, Case{"you_lose", true, "s1", 80, 100}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.motion);
        FSprite* const sprite =
            c.game ? SpriteList::getGameSprite(c.name) : SpriteList::getPanelSprite(c.name);
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(hasMotion(sprite, c.motion));
        const int frames = spriteplay::length(sprite, c.motion);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
    // The pictures at the sizes the placements above were laid out for.
    struct Picture {
        const char* sprite;
        bool game;
        const char* image;
        int width, height;
    };
    for (const Picture p :
         {Picture{"panel1", false, "rail", 14, 1200}, Picture{"panel1", false, "band_top", 640, 140},
          Picture{"panel1", false, "band_bottom", 640, 140}, Picture{"panel1", false, "knob", 28, 28},
          Picture{"panel2", false, "door", 336, 1200}, Picture{"frame_line", true, "frame", 610, 760},
          Picture{"you_win", true, "face", 540, 200}, Picture{"you_lose", true, "face", 540, 200}}) {
        SCOPED_TRACE(std::string(p.sprite) + "/" + p.image);
        FSprite* const sprite =
            p.game ? SpriteList::getGameSprite(p.sprite) : SpriteList::getPanelSprite(p.sprite);
        const FItem* const item = sprite->getSpriteSoul()->getItem(p.image);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->getPixel(), nullptr);
        ASSERT_NE(item->getPixel()->getTexture(), nullptr);
        EXPECT_EQ(item->getPixel()->getTexture()->getWidth(), p.width);
        EXPECT_EQ(item->getPixel()->getTexture()->getHeight(), p.height);
    }
    // The round hides the ribbons by choosing "null": it must name nothing, so they draw nothing and
    // count as over until they are started.
    for (const char* name : {"you_win", "you_lose"}) {
        SCOPED_TRACE(name);
        FSprite* const banner = SpriteList::getGameSprite(name);
        EXPECT_FALSE(hasMotion(banner, "null"));
        clear(kNavy);
        drawAt(banner, "null", 0, centreX(), centreY());
        EXPECT_TRUE(banner->isOver());
        EXPECT_EQ(changed(0, 0, kWidth, 960, kNavy), 0);
        banner->setMotion("s1");
        EXPECT_FALSE(banner->isOver());
    }
}

TEST_F(ContentPanels, ThePassagesDoorsHideTheWholeScreenWhenShutAndNothingWhenOpen) {
    for (const int height : kDesignHeights) {
        SCOPED_TRACE(height);
        open(kWidth, height);
        FSprite* const panel = SpriteList::getPanelSprite("panel2");
        ASSERT_NE(panel, nullptr);
        const int show = spriteplay::length(panel, "show");
        const int close = spriteplay::length(panel, "close");
        const int all = kWidth * height;
        struct Case {
            const char* motion;
            int frame;
            bool shut;
        };
        // Shut at the end of "show" and at the start of "close" (the screens are swapped between the
        // two); open before the doors come in and after they have gone.
        for (const Case c : {Case{"show", show - 1, true}, Case{"close", 0, true}, Case{"close", 1, true},
                             Case{"show", 0, false}, Case{"close", close - 1, false}}) {
            SCOPED_TRACE(std::string(c.motion) + " frame " + std::to_string(c.frame));
            clear(kProbe);
            drawAt(panel, c.motion, c.frame, centreX(), centreY());
            const int covered = changed(0, 0, kWidth, height, kProbe);
            if (c.shut) {
                EXPECT_EQ(covered, all);
            } else {
                EXPECT_LE(covered, all / 50);
            }
        }
        // Halfway in, the doors have come from both sides and left the middle open.
        clear(kProbe);
        drawAt(panel, "show", show / 2, centreX(), centreY());
        EXPECT_FALSE(readback::pixel(2, centreY()) == (Rgba{kProbe[0], kProbe[1], kProbe[2], 255}));
        EXPECT_FALSE(readback::pixel(kWidth - 3, centreY()) == (Rgba{kProbe[0], kProbe[1], kProbe[2], 255}));
        EXPECT_TRUE(readback::pixel(centreX(), centreY()) == (Rgba{kProbe[0], kProbe[1], kProbe[2], 255}));
    }
}

TEST_F(ContentPanels, TheScreenFrameKeepsToTheEdgesAndFramesTheScoreBar) {
    for (const int height : kDesignHeights) {
        SCOPED_TRACE(height);
        open(kWidth, height);
        FSprite* const frame = SpriteList::getPanelSprite("panel1");
        ASSERT_NE(frame, nullptr);
        clear(kProbe);
        drawAt(frame, "s1", 0, centreX(), centreY());
        // Every edge of the screen is framed, at its middle and at the corners.
        struct Point {
            int x, y;
        };
        for (const Point p : {Point{1, centreY()}, Point{kWidth - 2, centreY()}, Point{centreX(), 1},
                              Point{centreX(), height - 2}, Point{3, 3}, Point{kWidth - 4, 3},
                              Point{3, height - 4}, Point{kWidth - 4, height - 4}}) {
            EXPECT_EQ(changed(p.x, p.y, 1, 1, kProbe), 1) << p.x << ", " << p.y;
        }
        // Within 288 of the centre sideways, from 450 below it up to the bar's bezel (the board, the pause
        // button and every dialog), the frame draws nothing.
        const int x = centreX();
        const int y = centreY();
        EXPECT_EQ(changed(x - 288, y - 450, 576, 450 + kBarY - 18, kProbe), 0);
        // The bar's whole track is the game's to fill, and the bezel closes round it on every side.
        EXPECT_EQ(changed(x + kBarX, y + kBarY, kBarW, kBarH, kProbe), 0);
        EXPECT_EQ(changed(x + kBarX - 6, y + kBarY + kBarH / 2, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(x - kBarX + 5, y + kBarY + kBarH / 2, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(x, y + kBarY - 6, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(x, y + kBarY + kBarH + 5, 1, 1, kProbe), 1);
    }
}

TEST_F(ContentPanels, TheBoardsFrameLeavesTheScoreBarToTheScreenFrameAndTheBoardClear) {
    for (const int height : kDesignHeights) {
        SCOPED_TRACE(height);
        open(kWidth, height);
        FSprite* const frame = SpriteList::getGameSprite("frame_line");
        ASSERT_NE(frame, nullptr);
        const int x = centreX();
        const int y = centreY();
        clear(kProbe);
        // The round hangs the frame 20 below its own position, the screen centre.
        drawAt(frame, "s1", 0, x, y - 20);
        // The bar and its bezel are the screen frame's: the board's frame leaves them alone.
        EXPECT_EQ(changed(x + kBarX - 6, y + kBarY - 6, kBarW + 12, kBarH + 12, kProbe), 0);

        // Over the board it is only a light veil: a block's colour still shows through at every cell
        // centre, so does the bonus line drawn beneath it.
        const int originY = height == 960 ? 160 : 250;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 9; ++col) {
                const Rgba c = readback::pixel(50 + col * 60 + 30, originY + row * 60 + 30);
                EXPECT_GE(c.g, 140) << row << ", " << col << " " << c;
            }
        }
        // The rim runs round the board, outside its cells: left, right, below and above the grid.
        EXPECT_EQ(changed(50 - 8, originY + 300, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(590 + 7, originY + 300, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(320, originY - 8, 1, 1, kProbe), 1);
        EXPECT_EQ(changed(320, originY + 600 + 8, 1, 1, kProbe), 1);
        // And it keeps off the level's number between the board and the bar.
        EXPECT_EQ(changed(x - 100, y + 298, 200, 34, kProbe), 0);
        // Nothing reaches the screen frame's sides.
        EXPECT_EQ(changed(0, 0, 20, height, kProbe), 0);
        EXPECT_EQ(changed(kWidth - 20, 0, 20, height, kProbe), 0);
    }
}

TEST_F(ContentPanels, TheRibbonsPopInCentredOnTheBoardAndStay) {
    open(kWidth, 960);
    for (const char* name : {"you_win", "you_lose"}) {
        SCOPED_TRACE(name);
        FSprite* const banner = SpriteList::getGameSprite(name);
        ASSERT_NE(banner, nullptr);
        const int frames = spriteplay::length(banner, "s1");
        clear(kBlack);
        drawAt(banner, "s1", frames - 1, centreX(), centreY());
        const Rect full = readback::inked(kWidth, 960);
        // Centred on the round's position and within the board's width.
        EXPECT_NEAR((full.left + full.right) / 2, centreX(), 3) << full;
        EXPECT_NEAR((full.bottom + full.top) / 2, centreY(), 12) << full;
        EXPECT_GE(full.right - full.left, 480) << full;
        EXPECT_LE(full.right - full.left, 540) << full;
        EXPECT_LE(full.top - full.bottom, 200) << full;

        // It starts small and about the same centre, and overshoots a little before it settles.
        clear(kBlack);
        drawAt(banner, "s1", 0, centreX(), centreY());
        const Rect first = readback::inked(kWidth, 960);
        EXPECT_LE(first.right - first.left, (full.right - full.left) / 2) << first;
        EXPECT_NEAR((first.left + first.right) / 2, centreX(), 3) << first;
        int widest = 0;
        for (int frame = 0; frame < 20; ++frame) {
            clear(kBlack);
            drawAt(banner, "s1", frame, centreX(), centreY());
            const Rect r = readback::inked(kWidth, 960);
            widest = std::max(widest, r.right - r.left);
        }
        EXPECT_GT(widest, full.right - full.left);
        // Halfway through it stands as it ends.
        clear(kBlack);
        drawAt(banner, "s1", frames / 2, centreX(), centreY());
        EXPECT_EQ(readback::inked(kWidth, 960), full);
    }
}

TEST_F(ContentPanels, ContactSheet) {
    // Left: a round on the short design and on the tall one, with the frame, the bar half full, a few
    // blocks and the lost ribbon (short) or the won one (tall). Right: the doors coming in and going out,
    // and the ribbons popping in, made small.
    const int sheetW = 640 * 2 + 20 + 400;
    const int sheetH = 1136;
    open(sheetW, sheetH);
    clear(kNavy);
    FSprite* const frame = SpriteList::getPanelSprite("panel1");
    FSprite* const doors = SpriteList::getPanelSprite("panel2");
    FSprite* const board = SpriteList::getGameSprite("frame_line");
    FSprite* const win = SpriteList::getGameSprite("you_win");
    FSprite* const lose = SpriteList::getGameSprite("you_lose");
    ASSERT_TRUE(frame && doors && board && win && lose);

    std::vector<std::unique_ptr<FSprite>> blocks;
    for (int kind = 1000; kind < 1008; ++kind) {
        FSpriteSoul* const soul = SpriteList::getBlockSprite(kind);
        if (soul != nullptr) {
            blocks.push_back(std::make_unique<FSprite>(soul));
        }
    }

    struct Screen {
        int left, height;
        FSprite* banner;
        int originY;
    };
    glEnable(GL_SCISSOR_TEST);
    for (const Screen s : {Screen{0, 960, lose, 160}, Screen{660, 1136, win, 250}}) {
        const int x = s.left + 320;
        const int y = s.height / 2;
        GraphicsGL::flush();
        glScissor(s.left, 0, 640, s.height);
        // The bar as the game draws it: the track, then half of it filled with colour 2.
        GraphicsGL::setColor(234, 229, 210, 255);
        GraphicsGL::fillRect(x - 153, y + 350, 306, 60);
        GraphicsGL::setColor(65, 147, 51, 255);
        GraphicsGL::fillRect(x - 153, y + 350, 153, 60);
        drawAt(frame, "s1", 0, x, y);
        drawAt(board, "s1", 0, x, y - 20);
        if (!blocks.empty()) {
            for (int row = 0; row < 10; ++row) {
                for (int col = 0; col < 9; ++col) {
                    if ((row * 7 + col * 3) % 11 < 3 || row > 6) {
                        continue;
                    }
                    FSprite* const block =
                        blocks[static_cast<size_t>(row * 5 + col * 3) % blocks.size()].get();
                    drawAt(block, "stand", 0, s.left + 50 + col * 60 + 30, s.originY + row * 60 + 30);
                }
            }
        }
        drawAt(s.banner, "s1", spriteplay::length(s.banner, "s1") - 1, x, y);
    }
    // Above the short screen, black: where that screen ends.
    GraphicsGL::flush();
    glScissor(0, 960, 640, sheetH - 960);
    clear(kBlack);

    // The doors at a quarter size, each shot a small screen of its own.
    const int right = 1300;
    const int showFrames = spriteplay::length(doors, "show");
    const int closeFrames = spriteplay::length(doors, "close");
    struct Shot {
        const char* motion;
        int frame;
    };
    const Shot shots[] = {{"show", 4},  {"show", showFrames * 3 / 4}, {"show", showFrames - 1},
                          {"close", 7}, {"close", closeFrames - 4},   {"close", closeFrames - 1}};
    doors->setScaled(0.25f, 0.25f);
    for (int i = 0; i < 6; ++i) {
        const int cx = right + 100 + (i % 2) * 200;
        const int cy = sheetH - 150 - (i / 2) * 300;
        GraphicsGL::flush();
        glScissor(cx - 80, cy - 142, 160, 284);
        const int sky[3] = {90, 110, 160};
        clear(sky);
        drawAt(doors, shots[i].motion, shots[i].frame, cx, cy);
    }
    doors->setScaled(1, 1);
    // The ribbons popping in at 0.35 size: frames 1, 5 and 9, one over the other.
    GraphicsGL::flush();
    glScissor(right, 0, 400, 240);
    const int popFrames[] = {1, 5, 9};
    for (int i = 0; i < 3; ++i) {
        for (FSprite* const banner : {win, lose}) {
            banner->setScaled(0.35f, 0.35f);
            drawAt(banner, "s1", popFrames[i], right + 100 + (banner == win ? 0 : 200), 200 - i * 75);
            banner->setScaled(1, 1);
        }
    }
    GraphicsGL::flush();
    glDisable(GL_SCISSOR_TEST);

    EXPECT_GT(changed(0, 0, sheetW, sheetH, kNavy), 0);
    // Blending leaves the surface's alpha below one where translucent pictures lie; a phone ignores it
    // but an image viewer would show those places washed out, so the sheet is made opaque.
    GraphicsGL::flush();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::string shots_dir = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots_dir);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots_dir + "/contact-panels.png", sheetW, sheetH));
}
