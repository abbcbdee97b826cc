// The commands as the real boot and menu send them, over records in memory: a first start asks for the ad
// settings and the notes above the built-in ten, the first menu asks for an account, and the next start
// logs in with the id the server gave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GoldDB.h"
#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/PopDB.h"
#include "data/StageEXC.h"
#include "data/SystemTime.h"
#include "engine/SettingsStore.h"
#include "net/CommandKit.h"
#include "net/Platform.h"
#include "scene/PassageKit.h"
#include "scene/Splash.h"
#include "sprite/SpriteList.h"

namespace {

using commandkit::Sent;
using passagekit::Stack;

struct SentAt {
    int frame = 0;
    Sent sent;
};

class BootCommands : public gamekit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        HttpManager::shutdown();
        engine::SettingsStore::install(&store_);
        manager_ = &commandkit::wire("127.0.0.1", 2005, 2007);
        // Today's note counts as shown, so that the boot goes straight to the menu; the note store still
        // holds the ten built-in notes of a first start.
        NoteDB::reset();
        NoteDB::loadRMS();
        NoteDB::day = SystemTime::curSystemYearDay();
        NoteDB::saveRMS();
    }
    void TearDown() override {
        commandkit::takeSent();
        clearRecords();
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    static void clearRecords() {
        StageEXC::clear();
        ItemEXC::clear();
        GoldEXC::clear();
        NoteDB::reset();
        AdDB::reset();
        UserDB::accountID.clear();
    }

    // One launch from the splash to the menu, with every request and the frame it was queued in.
    std::vector<SentAt> start() {
        clearRecords();
        Scene::reset();
        SpriteList::reset();
        Scene::setLayer(new Splash);
        std::vector<SentAt> sent;
        int frameCount = 0;
        passagekit::runUntil(
            [&] {
                frame();
                ++frameCount;
                for (const Sent& one : commandkit::takeSent()) {
                    sent.push_back({frameCount, one});
                }
            },
            passagekit::is(Stack{"Menu"}), 400);
        return sent;
    }

    engine::MemorySettingsStore store_;
    CmdManager* manager_ = nullptr;
};

TEST_F(BootCommands, AFirstStartAsksForAdsAndNotesWhileLoadingAndForAnAccountAtTheMenu) {
    const std::vector<SentAt> first = start();
    ASSERT_EQ(first.size(), 3u);
    // The loading screen's 21st and 51st updates, one frame after the splash.
    EXPECT_EQ(first[0].frame, 22);
    EXPECT_EQ(first[0].sent.path, "/ad");
    EXPECT_EQ(first[0].sent.cmd, CmdAd::REFRESH);
    EXPECT_EQ(first[0].sent.payload, commandkit::strings({"google_play", "quarvel"}));
    EXPECT_EQ(first[1].frame, 52);
    EXPECT_EQ(first[1].sent.path, "/note");
    EXPECT_EQ(first[1].sent.payload, recordkit::Writer().i(10).bytes());
    EXPECT_EQ(first[2].sent.path, "/user");
    EXPECT_EQ(first[2].sent.cmd, CmdUser::CREATE);
    EXPECT_EQ(first[2].sent.payload, commandkit::strings({Platform::getPlatform()}));

    // The server's answer arrives on the menu.
    InputStream created;
    const recordkit::Bytes id = commandkit::strings({recordkit::kAccount});
    created.open(reinterpret_cast<const char*>(id.data()), static_cast<int>(id.size()));
    manager_->recv(CmdUser::getInstance()->getURL(), CmdUser::CREATED, created);

    // Starts 2 to 4 log in and ask for no ad settings; start 5 asks again.
    for (int launch = 2; launch <= 5; ++launch) {
        SCOPED_TRACE(launch);
        const std::vector<SentAt> later = start();
        std::vector<std::string> paths;
        for (const SentAt& one : later) {
            paths.push_back(one.sent.path);
        }
        EXPECT_EQ(paths, launch == 5 ? (std::vector<std::string>{"/ad", "/note", "/user"})
                                     : (std::vector<std::string>{"/note", "/user"}));
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(later.back().sent.cmd, CmdUser::LOGIN);
        EXPECT_EQ(later.back().sent.payload, id);
    }
}

}  // namespace
