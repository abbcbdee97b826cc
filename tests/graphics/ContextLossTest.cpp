// The GL context taken away while the game plays, as a browser does to a page on a phone, and given back
// blank: the game goes on without drawing (the same screens and score, frame by frame, as a run that kept
// its context), and once the renderer has made its programs, atlas pages, textures, glyphs and kept
// pictures again, every frame is the very picture that run shows. The loss takes every texture, program
// and framebuffer object the game had made, so nothing kept from before can stand in for what is remade.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/HostLayer.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "game/EventControl.h"
#include "game/ScoreEvent.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureAtlas.h"
#include "host/Autoplay.h"
#include "host/HostLoop.h"
#include "platform/NativeEntry.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr int64_t kStart = 1700000000;
constexpr long kBeforeLaunch = -1;

// What the game is doing after a frame: the screen on top and the score of the round.
struct Moment {
    std::string screen;
    int score = -1;

    bool operator==(const Moment& other) const { return screen == other.screen && score == other.score; }
};

std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << m.screen << " " << m.score;
}

// What the GPU takes with a lost context: every texture, shader, program and framebuffer object. The
// surface's own framebuffer and its picture stay, as a context given back still has its surface.
int takeGameObjects() {
    GLint surface = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &surface);
    GLint picture = 0;
    if (surface != 0) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &picture);
    }
    int taken = 0;
    for (GLuint name = 1; name < 8192; ++name) {
        if (glIsTexture(name) == GL_TRUE && static_cast<GLint>(name) != picture) {
            glDeleteTextures(1, &name);
            ++taken;
        }
        if (glIsProgram(name) == GL_TRUE) {
            glDeleteProgram(name);
            ++taken;
        }
        if (glIsShader(name) == GL_TRUE) {
            glDeleteShader(name);
            ++taken;
        }
        if (glIsFramebuffer(name) == GL_TRUE && static_cast<GLint>(name) != surface) {
            glDeleteFramebuffers(1, &name);
            ++taken;
        }
    }
    glUseProgram(0);
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return taken;
}

class ContextLoss : public ::testing::Test {
protected:
    void TearDown() override {
        world_.close();
        engine::SettingsStore::install(nullptr);
    }

    // A first launch with seed 7, played by the host's stand-in player for `frames` frames, each drawn as
    // the headless host draws them (kept batches, drawn again where they differ, pictures kept of what
    // frames share). Between frames `lose` and `restore` the context is gone (from before the launch when
    // `lose` is kBeforeLaunch; never when it is 0). The pictures after the frames
    // in `shots`, and what the game did after every frame, are kept.
    void play(const long frames, const long lose, const long restore, const std::vector<long>& shots) {
        world_.close();
        // Each run a first launch, with a store of its own.
        store_ = std::make_unique<engine::MemorySettingsStore>();
        engine::SettingsStore::install(store_.get());
        moments_.clear();
        pictures_.clear();
        engine::Clock::setLaunchSeed(7);
        testworld::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.startSeconds = kStart;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        engine::SettingsStore::install(store_.get());
        Autoplay autoplay;
        if (lose == kBeforeLaunch) {
            GraphicsGL::loseContext();
        }
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, kWidth, kHeight);
        for (long frame = 1; frame <= frames; ++frame) {
            if (frame == lose) {
                GraphicsGL::loseContext();
                taken_ = takeGameObjects();
            }
            if (frame == restore) {
                GraphicsGL::restoreContext();
                pagesAfterRestore_ = TextureAtlas::pageCount();
            }
            autoplay.beforeFrame();
            GraphicsGL::beginFrame(true, true);
            HostLoop::drawStage();
            GraphicsGL::endFrame();
            world_.backend().endFrame();
            Moment moment{HostLayer::topScreen(), -1};
            if (EventBase* const event = EventControl::getEvent(ScoreEvent::TYPE)) {
                moment.score = static_cast<ScoreEvent*>(event)->getScore();
            }
            moments_.push_back(moment);
            for (const long shot : shots) {
                if (shot == frame) {
                    pictures_[frame] = readback::area(0, 0, kWidth, kHeight);
                }
            }
        }
    }

    std::vector<Moment> moments_;
    std::map<long, std::vector<unsigned char>> pictures_;
    int taken_ = 0;
    int pagesAfterRestore_ = 0;

private:
    std::unique_ptr<engine::MemorySettingsStore> store_;
    testworld::World world_;
};

// Pixels of two pictures of the same size that differ in any channel.
long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long count = 0;
    for (size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4) {
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    return count;
}

TEST_F(ContextLoss, TheGamePlaysOnAndTheFirstFrameAfterTheContextComesBackIsThePictureItWouldHaveBeen) {
    struct Case {
        const char* what;
        long lose;
        long restore;
    };
    // Seed 7 on a first launch: the loading screen, the daily note with its text from frame 137, the menu
    // from 218, the round from 363 with groups popping.
    const Case cases[] = {
        {"before the launch: the programs compiled once the context is there", kBeforeLaunch, 40},
        {"on the note: the glyphs of its text made again", 140, 160},
        {"from the loading screen to the note: its text first drawn while there is no context", 20, 150},
        {"on the menu, back in the round: the round's pictures are loaded while there is no context", 200,
         700},
        {"in the middle of the round, popping groups", 760, 800},
    };
    constexpr long kFrames = 900;
    std::vector<long> shots;
    for (const Case& c : cases) {
        shots.insert(shots.end(), {c.restore, c.restore + 1, c.restore + 30});
    }
    shots.push_back(kFrames);
    play(kFrames, 0, 0, shots);
    const std::vector<Moment> kept = moments_;
    const std::map<long, std::vector<unsigned char>> keptPictures = pictures_;
    ASSERT_EQ(kept[149].screen, std::string("Note"));
    ASSERT_EQ(kept[699].screen, std::string("Game"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(kFrames, c.lose, c.restore, shots);
        if (c.lose > 0) {
            EXPECT_GT(taken_, 2) << "the loss took the game's textures and programs";
        }
        EXPECT_GE(pagesAfterRestore_, 1);
        ASSERT_EQ(moments_.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(moments_[i], kept[i]) << "after frame " << i + 1;
        }
        for (const long shot : {c.restore, c.restore + 1, c.restore + 30, kFrames}) {
            ASSERT_EQ(pictures_.count(shot), 1u);
            EXPECT_EQ(differingPixels(pictures_[shot], keptPictures.at(shot)), 0) << "frame " << shot;
        }
    }
}

}  // namespace
