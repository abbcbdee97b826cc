/*
 * Exercises the headless backend through real GL calls and the engine's global access points.
 * Tests get a backend from makeBackend or the factory, draw into the context it made current, and
 * check the result by reading pixels back or decoding a screenshot. The backend also puts its
 * view, clock, audio player and settings store behind process-wide accessors, so the tests keep at
 * most one backend alive at a time. They rely on its destructor at the end of a scope to undo that
 * before the next one is made.
 */
#include "engine/headless/HeadlessBackend.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioPlayer.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileSettingsStore.h"
#include "engine/GLView.h"
#include "engine/PngDecoder.h"
#include "engine/SettingsStore.h"
#include "support/Scratch.h"

namespace {

using engine::HeadlessBackend;
using Target = HeadlessBackend::Target;

// Channels are bytes, the same form glReadPixels returns, so expected and actual values compare
// without conversion.
struct Rgba {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
};

const char* targetName(Target target) {
    return target == Target::Automatic ? "automatic" : "framebuffer object";
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failure is therefore
// recorded but null still comes back, and callers must check the pointer before using it. The
// fixed start time is the value the clock test compares against.
std::unique_ptr<HeadlessBackend> makeBackend(int width, int height, Target target,
                                             const std::string& dataDirectory = std::string()) {
    engine::BackendConfig config;
    config.width = width;
    config.height = height;
    config.dataDirectory = dataDirectory;
    config.startSeconds = 1700000000;
    std::string error;
    std::unique_ptr<HeadlessBackend> backend = HeadlessBackend::create(config, target, error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
}

void clearTo(const Rgba& colour) {
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A volatile sig_atomic_t is a type that a signal handler may portably write and normal code may
// then read.
volatile std::sig_atomic_t previousHandlerRan = 0;

void previousHandler(int) {
    previousHandlerRan = 1;
}

}  // namespace

// Each case is a new backend made after the last one was destroyed, so the table also proves that a
// context can be had again, at another size and through either target.
TEST(HeadlessBackendTest, ClearsTheWholeSurfaceOfEachSuccessiveBackend) {
    struct Case {
        Target target;
        int width;
        int height;
        Rgba colour;
    };
    // The colour differs in every row, so pixels left over from an earlier backend cannot pass for
    // a fresh clear. The last row returns to 64x48 after 30x70, so a size kept from the previous
    // backend would show.
    for (const Case c : {Case{Target::Automatic, 64, 48, {51, 102, 153, 255}},
                         Case{Target::FramebufferObject, 64, 48, {200, 10, 90, 255}},
                         Case{Target::Automatic, 30, 70, {0, 255, 0, 255}},
                         Case{Target::FramebufferObject, 30, 70, {17, 34, 68, 255}},
                         Case{Target::Automatic, 64, 48, {255, 128, 1, 255}}}) {
        SCOPED_TRACE(std::string(targetName(c.target)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const std::unique_ptr<HeadlessBackend> backend = makeBackend(c.width, c.height, c.target);
        ASSERT_NE(backend, nullptr);
        // Automatic leaves the choice to the backend, so only the explicit request has a definite
        // answer.
        if (c.target == Target::FramebufferObject) {
            EXPECT_TRUE(backend->rendersToFramebufferObject());
        }
        EXPECT_EQ(engine::GLView::shared(), &backend->view());
        EXPECT_EQ(backend->view().getFrameSize().width, c.width);
        EXPECT_EQ(backend->view().getFrameSize().height, c.height);
        // The test never calls glViewport, so the backend must have set things up already. glClear
        // ignores the viewport, so the pixel check below would not notice a wrong one.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);

        clearTo(c.colour);
        // Pixels outside a surface of the wrong shape are not written and keep this filler.
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width * c.height * 4), 0x5A);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // The whole condition adds 0 or 1, so this counts wrong pixels rather than channels
            // and gives one failure message instead of up to 3072 for a 64x48 surface.
            wrong += pixels[i] != c.colour.r || pixels[i + 1] != c.colour.g || pixels[i + 2] != c.colour.b ||
                     pixels[i + 3] != c.colour.a;
        }
        EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << "," << int(pixels[1]) << ","
                            << int(pixels[2]) << "," << int(pixels[3]);
        backend->endFrame();
    }
    EXPECT_EQ(engine::GLView::shared(), nullptr);
}

TEST(HeadlessBackendTest, ScreenshotIsUprightOpaqueAndWithTheTopRowsFirst) {
    for (const Target target : {Target::Automatic, Target::FramebufferObject}) {
        SCOPED_TRACE(targetName(target));
        constexpr int kWidth = 64;
        constexpr int kHeight = 48;
        const testscratch::TemporaryFolder directory("quarvel-headless");
        // With an empty path the screenshot would be aimed at /shot.png in the root directory.
        ASSERT_FALSE(directory.path().empty());
        const std::unique_ptr<HeadlessBackend> backend = makeBackend(kWidth, kHeight, target);
        ASSERT_NE(backend, nullptr);

        clearTo(Rgba{0, 0, 255, 255});
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, kHeight / 2, kWidth, kHeight / 2);  // GL's y grows upwards: this is the top half
        // Half-transparent in the framebuffer, as blended text leaves it: the picture is opaque anyway.
        clearTo(Rgba{255, 0, 0, 128});
        glDisable(GL_SCISSOR_TEST);

        const std::string path = directory.path() + "/shot.png";
        ASSERT_TRUE(engine::writeScreenshot(path, kWidth, kHeight));
        engine::Image image;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(path, image));
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        const size_t bytesPerPixel = static_cast<size_t>(image.bytesPerPixel());
        // Must be an ASSERT, because the loops below index the buffer on the strength of this
        // size.
        ASSERT_EQ(image.pixels.size(), bytesPerPixel * kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            // Image rows count down from the top, so rows 0 to 23 are red and 24 to 47 blue. A
            // picture left in GL's bottom-up order would have them swapped.
            const bool red = y < kHeight / 2;
            int wrong = 0;
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* pixel =
                    &image.pixels[(static_cast<size_t>(y) * kWidth + x) * bytesPerPixel];
                // Alpha is read only if the decoded image has it; with three bytes per pixel,
                // pixel[3] would belong to the next pixel or lie past the end of the buffer.
                wrong += pixel[0] != (red ? 255 : 0) || pixel[1] != 0 || pixel[2] != (red ? 0 : 255) ||
                         (image.hasAlpha && pixel[3] != 255);
            }
            EXPECT_EQ(wrong, 0) << "row " << y << " should be " << (red ? "red" : "blue");
        }
    }
}

TEST(HeadlessBackendTest, ScreenshotRefusesSizesWithoutPixels) {
    const testscratch::TemporaryFolder directory("quarvel-headless");
    ASSERT_FALSE(directory.path().empty());
    const std::unique_ptr<HeadlessBackend> backend = makeBackend(16, 16, Target::Automatic);
    ASSERT_NE(backend, nullptr);
    struct Case {
        int width;
        int height;
    };
    // Covers zero and negative values on either side. The last case is positive but asks for 2^40
    // pixels, a product that does not fit in a 32-bit int.
    for (const Case c : {Case{0, 16}, Case{16, 0}, Case{-16, 16}, Case{16, -1}, Case{1 << 20, 1 << 20}}) {
        const std::string path = directory.path() + "/refused.png";
        EXPECT_FALSE(engine::writeScreenshot(path, c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.width << "x" << c.height;
    }
}

TEST(HeadlessBackendTest, EachFrameMovesTheClockByExactlyOneSixtieth) {
    const std::unique_ptr<HeadlessBackend> backend = makeBackend(8, 8, Target::Automatic);
    ASSERT_NE(backend, nullptr);
    const engine::WallTime start = engine::Clock::current().now();
    EXPECT_EQ(start.seconds, 1700000000);
    EXPECT_EQ(start.microseconds, 0);

    backend->endFrame();
    EXPECT_EQ(engine::Clock::current().now().seconds, 1700000000);
    // One sixtieth of a second is 16666.67 microseconds, cut down to 16666.
    EXPECT_EQ(engine::Clock::current().now().microseconds, 16666);

    // Starts at 1 because one frame has already ended, making 60 in total. Adding 16666 each time
    // would reach only 999960 microseconds, so landing on the full second shows that the rounding
    // does not accumulate.
    for (int frame = 1; frame < 60; ++frame) {
        backend->endFrame();
    }
    EXPECT_EQ(engine::Clock::current().now().seconds, 1700000001);
    EXPECT_EQ(engine::Clock::current().now().microseconds, 0);
    EXPECT_EQ(backend->clock().frames(), 60);
}

TEST(HeadlessBackendTest, ServicesAreInstalledOnlyWhileTheBackendLives) {
    const testscratch::TemporaryFolder directory("quarvel-headless");
    ASSERT_FALSE(directory.path().empty());
    {
        const std::unique_ptr<HeadlessBackend> backend =
            makeBackend(8, 8, Target::Automatic, directory.path());
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(&engine::Clock::current(), &backend->clock());
        EXPECT_EQ(&engine::AudioPlayer::current(), &backend->audio());
        // The call goes in through the global accessor and is read back from the backend's own
        // recorder.
        engine::AudioPlayer::current().playEffect("/res/pop.mp3", false);
        ASSERT_EQ(backend->audio().calls().size(), 1u);
        EXPECT_EQ(backend->audio().calls()[0].path, "/res/pop.mp3");

        engine::SettingsStore& store = engine::SettingsStore::current();
        ASSERT_NE(dynamic_cast<engine::FileSettingsStore*>(&store), nullptr);
        // The line break is part of the value and must survive being written to disk and read by a
        // new store.
        store.setString("best", "1234\r\n");
        EXPECT_TRUE(store.flush());

        // The director outlives the backend, so its view pointer would dangle unless the backend's
        // destruction cleared it, which is checked after this scope.
        engine::Director::getInstance()->setOpenGLView(&backend->view());
    }
    // The backend's objects are gone by now, so the checks ask for the type of the current service
    // instead of comparing addresses. Casting a pointer gives null on a mismatch, where casting a
    // reference would throw.
    EXPECT_EQ(dynamic_cast<engine::VirtualClock*>(&engine::Clock::current()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::RecordingAudioPlayer*>(&engine::AudioPlayer::current()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::FileSettingsStore*>(&engine::SettingsStore::current()), nullptr);
    EXPECT_EQ(engine::GLView::shared(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
    // The store the backend installed kept its values in the directory it was given.
    EXPECT_EQ(engine::FileSettingsStore(directory.path()).getString("best", ""), "1234\r\n");

    // Without a directory no file store is installed, even while a backend is alive.
    const std::unique_ptr<HeadlessBackend> withoutDirectory = makeBackend(8, 8, Target::Automatic);
    ASSERT_NE(withoutDirectory, nullptr);
    EXPECT_EQ(dynamic_cast<engine::FileSettingsStore*>(&engine::SettingsStore::current()), nullptr);
}

TEST(HeadlessBackendTest, QuitSignalsEndThePollAndTheOldHandlersComeBack) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        struct sigaction own = {};
        own.sa_handler = previousHandler;
        sigemptyset(&own.sa_mask);
        struct sigaction original = {};
        // This handler must be in place before the backend exists, so that it is the one the
        // backend has to restore. Going on after a failure could let the raise below end the whole
        // test process.
        ASSERT_EQ(sigaction(signal, &own, &original), 0);
        previousHandlerRan = 0;
        {
            const std::unique_ptr<HeadlessBackend> backend = makeBackend(8, 8, Target::Automatic);
            ASSERT_NE(backend, nullptr);
            // Also proves that the signal of the previous case does not end this backend.
            EXPECT_TRUE(backend->pollEvents());
            // raise returns only after the handler has run, so the next poll can already see the
            // signal.
            std::raise(signal);
            EXPECT_FALSE(backend->pollEvents());
            // The second poll shows that the quit request stays set instead of being used up by
            // the first.
            EXPECT_FALSE(backend->pollEvents());
            // While the backend lives its handler replaces the old one and does not pass the
            // signal on.
            EXPECT_EQ(previousHandlerRan, 0);
        }
        std::raise(signal);
        EXPECT_EQ(previousHandlerRan, 1);
        // Gives the process back the action it had before the test.
        sigaction(signal, &original, nullptr);
    }
}

TEST(HeadlessBackendTest, FactoryExplainsWhyItFailed) {
    for (const engine::BackendConfig& config : {engine::BackendConfig{0, 48, "", 0, false, "", ""},
                                                engine::BackendConfig{64, -1, "", 0, false, "", ""}}) {
        std::string error;
        EXPECT_EQ(engine::createHeadlessBackend(config, error), nullptr);
        EXPECT_NE(error.find("size"), std::string::npos) << error;
        // A refused configuration must not leave a virtual clock installed behind it.
        EXPECT_EQ(dynamic_cast<engine::VirtualClock*>(&engine::Clock::current()), nullptr);
    }
    // Apart from the size this configuration equals the refused ones, so its success ties those
    // failures to the size alone.
    std::string error;
    const std::unique_ptr<engine::Backend> backend =
        engine::createHeadlessBackend(engine::BackendConfig{64, 48, "", 0, false, "", ""}, error);
    EXPECT_NE(backend, nullptr) << error;
}
