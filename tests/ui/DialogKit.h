// Shared by the dialog and game-over tests: the game fixture with a fresh in-memory settings store and the
// player's records loaded from it as the boot loads them, the font, the ad requests the screens make, the
// stack written out with the dialogs named, the frame's pause button and the screens' buttons to tap, and
// screenshots read back from their files and checked for what they must show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/PopDB.h"
#include "data/UserDB.h"
#include "engine/Backend.h"
#include "engine/PngDecoder.h"
#include "engine/SettingsStore.h"
#include "game/Game.h"
#include "game/GameKit.h"
#include "game/Gui.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "platform/MusicControl.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/Dialog.h"
#include "ui/Menu.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"

namespace dialogkit {

using passagekit::Stack;

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;

struct Point {
    float x;
    float y;
};

// The frame's pause button, and the dialogs' widgets by their offsets from the centre.
constexpr Point kPauseButton{kX + 253, kY - 414};
constexpr Point kSoundSwitch{kX, kY + 50};
constexpr Point kCloseButton{kX + 250, kY - 300};
constexpr Point kResumeButton{kX + 250, kY - 300};
constexpr Point kExitToMenu{kX - 250, kY - 300};
constexpr Point kOverExit{kX + 180, kY - 300};

// Left, bottom (from the bottom-left corner), width and height of a part of the screen.
struct Area {
    int left;
    int bottom;
    int width;
    int height;
};

// The area around a point, `half` each way.
constexpr Area around(const Point at, const int half) {
    return {static_cast<int>(at.x) - half, static_cast<int>(at.y) - half, 2 * half, 2 * half};
}

// One thing a screenshot must show (DialogTest::expectPictureShows).
struct Part {
    const char* what;
    Area area;
    std::function<void()> draw;
    std::function<void()> unlike;
};

// Long enough for any passage through the transition panel and the menu's loading screen.
constexpr int kPassage = 600;

// The stack as passagekit writes it, with the dialogs and the game-over screen named too.
inline Stack stack() {
    Stack names = passagekit::stack();
    for (size_t i = 0; i < Scene::layerList.size(); ++i) {
        LayerBase* const layer = Scene::layerList[i];
        const char* name = nullptr;
        if (dynamic_cast<Over*>(layer)) {
            name = "Over";
        } else if (dynamic_cast<Dialog*>(layer)) {
            name = "Dialog";
        } else if (dynamic_cast<Option*>(layer)) {
            name = "Option";
        } else if (dynamic_cast<Pause*>(layer)) {
            name = "Pause";
        }
        if (name != nullptr) {
            names[i] = std::string(name) + (layer->isDead() ? "+" : "");
        }
    }
    return names;
}

using passagekit::top;

struct AdRequest {
    AdDB::Request request;
    std::string unit;
    bool operator==(const AdRequest& o) const { return request == o.request && unit == o.unit; }
};

inline std::ostream& operator<<(std::ostream& out, const AdRequest& r) {
    const char* const names[] = {"show banner", "show insert", "close banner"};
    return out << names[static_cast<int>(r.request)] << (r.unit.empty() ? "" : " " + r.unit);
}

inline std::vector<AdRequest>& adRequests() {
    static std::vector<AdRequest> requests;
    return requests;
}

inline void recordAd(const AdDB::Request request, const std::string& unit) {
    adRequests().push_back({request, unit});
}

inline size_t closeBanners() {
    size_t count = 0;
    for (const AdRequest& r : adRequests()) {
        count += r.request == AdDB::Request::CloseBanner ? 1 : 0;
    }
    return count;
}

class DialogTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // A first launch: every record is missing from the store and is created with its defaults (the
        // high score's default is whatever is in memory: the world has cleared it).
        store_ = std::make_unique<engine::MemorySettingsStore>();
        engine::SettingsStore::install(store_.get());
        AdDB::bridge = &recordAd;
        adRequests().clear();
        AdDB::loadRMS();
        UserDB::loadRMS();
        GoldDB::loadRMS();
        PopDB::loadRMS();
        MusicControl::setSoundOpen(UserDB::isSound());
        font_ = std::make_unique<FontGL>("base/1000.omfd");
        GraphicsGL::setFont(font_.get());
    }

    void TearDown() override {
        // The glyph textures go while the GL context is still there.
        GraphicsGL::setFont(nullptr);
        font_.reset();
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
        store_.reset();
    }

    void tapAt(const Point at) { tap(at.x, at.y); }

    // Frames until the stack is `expected`; the shapes it took on the way.
    std::vector<Stack> runTo(const Stack& expected, const int cap = kPassage) {
        std::vector<Stack> shapes{stack()};
        for (int i = 0; i < cap; ++i) {
            frame();
            if (stack() != shapes.back()) {
                shapes.push_back(stack());
            }
            if (stack() == expected) {
                return shapes;
            }
        }
        ADD_FAILURE() << "the stack never became " << ::testing::PrintToString(expected) << "; it went "
                      << ::testing::PrintToString(shapes);
        return shapes;
    }

    // The menu alone on the stack, settled.
    Menu* showMenu() {
        auto* const menu = new Menu;
        Scene::setLayer(menu);
        frame(2);
        return menu;
    }

    // A real round of `level` alone on the stack, past its first frame, with the loading step's events
    // (the score event carrying `score`) or with none at all.
    Game* showRound(const int level, const int score, const bool withEvents = true) {
        if (withEvents) {
            registerEvents(level, score);
        }
        auto* const round = new Game(level);
        Scene::setLayer(round);
        frame(2);
        return round;
    }

    // The lost round's banner plays, then the round hands over to the game-over screen.
    void loseRound(Game* const round) {
        round->starOver();
        runTo({"Over"});
    }

    // Opens the dialog of the screen with the frame's pause button and waits for the panel to go.
    void openWithPauseButton(const Stack& expected) {
        tapAt(kPauseButton);
        runTo(expected);
    }

    // Writes build/screenshots/dialog-NAME.png of the screen as it stands, for a person to look at, and
    // reads it back from the file: the picture to check, which must be the surface's, upright.
    static engine::Image screenshot(const char* name) {
        const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(shots);
        const std::string path = shots + "/dialog-" + name + ".png";
        std::filesystem::remove(path);
        Scene::draw();
        GraphicsGL::flush();
        EXPECT_TRUE(engine::writeScreenshot(path, gamekit::kWidth, gamekit::kHeight));
        engine::Image picture;
        EXPECT_TRUE(engine::PngDecoder::decodeFile(path, picture)) << path;
        EXPECT_EQ(picture.width, gamekit::kWidth);
        EXPECT_EQ(picture.height, gamekit::kHeight);
        if (picture.width == gamekit::kWidth && picture.height == gamekit::kHeight) {
            EXPECT_EQ(readback::differing(pictureArea(picture, {0, 0, gamekit::kWidth, gamekit::kHeight}),
                                          readback::area(0, 0, gamekit::kWidth, gamekit::kHeight)),
                      0u)
                << path << " is not the surface, upright";
        }
        return picture;
    }

    // The picture's pixels of `area` as readback::area reads the surface's: RGBA, the bottom row first.
    static std::vector<unsigned char> pictureArea(const engine::Image& picture, const Area area) {
        std::vector<unsigned char> pixels(static_cast<size_t>(area.width) * area.height * 4, 0);
        const int channels = picture.bytesPerPixel();
        for (int row = 0; row < area.height; ++row) {
            const int y = picture.height - 1 - (area.bottom + row);
            for (int column = 0; column < area.width; ++column) {
                const int x = area.left + column;
                if (x < 0 || x >= picture.width || y < 0 || y >= picture.height) {
                    continue;
                }
                const unsigned char* const from =
                    &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * channels];
                unsigned char* const to = &pixels[(static_cast<size_t>(row) * area.width + column) * 4];
                std::copy(from, from + 3, to);
                to[3] = channels == 4 ? from[3] : 255;
            }
        }
        return pixels;
    }

    // Checks that `picture` shows each of `parts` of `screen`, the top layer: in a part's area exactly what
    // the screen's back children (its frame, a plate) and the part's drawing alone give there, which must
    // be visible on them; a part without a drawing is the back children alone. A part's `unlike` is what
    // must not show there (the other state of a switch).
    static void expectPictureShows(const engine::Image& picture, LayerBase* const screen,
                                   const std::vector<Part>& parts) {
        for (const Part& part : parts) {
            SCOPED_TRACE(part.what);
            const Area a = part.area;
            const auto drawn = [screen, a](const std::function<void()>& element) {
                spriteplay::clear();
                GraphicsGL::setColor(255, 255, 255, 255);
                screen->drawBackChild();
                if (element) {
                    element();
                }
                return readback::area(a.left, a.bottom, a.width, a.height);
            };
            // A line of text inks a sixth or so of the area it stands in, a button all of it.
            const size_t visible = static_cast<size_t>(a.width * a.height / 16);
            const std::vector<unsigned char> shown = pictureArea(picture, a);
            const std::vector<unsigned char> right = drawn(part.draw);
            if (part.draw) {
                EXPECT_GT(readback::differing(right, drawn(nullptr)), visible)
                    << "nothing of it to see there";
            }
            EXPECT_EQ(readback::differing(shown, right), 0u) << "the picture shows something else there";
            if (part.unlike) {
                EXPECT_GT(readback::differing(shown, drawn(part.unlike)), visible);
            }
        }
    }

    // A button or switch of the catalogue, as a screen of its own would show it at rest.
    static std::function<void()> sprite(const char* name, const char* motion, const Point at) {
        return [name, motion, at] {
            FSprite own(SpriteList::getButtonSprite(name)->getSpriteSoul());
            spriteplay::drawAt(&own, motion, 0, static_cast<int>(at.x), static_cast<int>(at.y));
        };
    }

    // A picture of the catalogue drawn at a point by the anchor, as the screens draw their titles.
    static std::function<void()> texture(TextureGL* const image, const Point at, const int anchor) {
        return [image, at, anchor] {
            GraphicsGL::drawTexture(image, static_cast<int>(at.x), static_cast<int>(at.y), anchor);
        };
    }

    std::unique_ptr<engine::MemorySettingsStore> store_;

private:
    std::unique_ptr<FontGL> font_;
};

}  // namespace dialogkit
