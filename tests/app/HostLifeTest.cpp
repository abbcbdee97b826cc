// The host layer and the life record: loaded as the host starts, advanced by every frame's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/RecordKit.h"
#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "host/HostLoop.h"
#include "platform/NativeEntry.h"
#include "scene/Scene.h"
#include "support/TestWorld.h"

namespace {

using recordkit::storeBytes;
using recordkit::storedBytes;
using recordkit::Writer;

class HostLife : public testworld::WorldTest {
protected:
    // The host launches the game itself, which sets up the renderer; the clock starts at 0.
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.startSeconds = 0;
        options.renderer = false;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        engine::SettingsStore::install(&store_);
    }

    void TearDown() override {
        WorldTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    void frames(const int count) {
        for (int i = 0; i < count; ++i) {
            HostLoop::drawStage();
            backend().endFrame();
        }
    }

    recordkit::RecordingStore store_;
};

}  // namespace

TEST_F(HostLife, TheHostLoadsTheLivesAndItsFramesRunTheLifeTimer) {
    // A second short of the next life.
    storeBytes("l_db", Writer().i(3).i(599).bytes());
    JNI_OnLoad(nullptr, nullptr);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 640, 960);
    EXPECT_EQ(LifeDB::getLife(), 3);
    EXPECT_EQ(LifeDB::lifeTime, 599.0f);

    // The clock gives no frame time for the first 100 frames, then 1/60 s a frame.
    frames(100);
    EXPECT_EQ(LifeDB::getLife(), 3);
    frames(80);
    EXPECT_EQ(LifeDB::getLife(), 4);
    EXPECT_EQ(storedBytes("l_db"), Writer().i(4).i(0).bytes());
    EXPECT_LT(LifeDB::lifeTime, 1.0f);
}
