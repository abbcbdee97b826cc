#include "app/MainLoad.h"

#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/GoldDB.h"
#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/Language.h"
#include "data/NoteDB.h"
#include "data/PopDB.h"
#include "data/StageEXC.h"
#include "data/UserDB.h"
#include "game/GameControl.h"
#include "game/ObjControl.h"
#include "net/CmdAd.h"
#include "net/CmdDaily.h"
#include "net/CmdNote.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"

MainLoad::MainLoad() {
    // A missing or damaged logo gives a sprite of no soul, which draws nothing.
    logo = new FSprite(FOpenSprite::load("base/ui/logo/"));
    logo->setMotion("s1");
    logo->setX(static_cast<float>(Scene::SCREEN_W / 2));
    logo->setY(static_cast<float>(Scene::SCREEN_H / 2 + 80));
}

MainLoad::~MainLoad() {
    delete logo;
}

void MainLoad::init() {
    ObjControl::init();
    GameControl::init();
    SpriteList::loadParticle();
    SpriteList::loadFont();
    SpriteList::loadUI();
    addBackChild(new Box);
}

void MainLoad::draw() {
    logo->draw();
}

void MainLoad::updata(int) {
    switch (counter) {
        case 20:
            StageEXC::load(Language::RES("data/map.data"));
            ItemEXC::load(Language::RES("data/item.data"));
            GoldEXC::load(Language::RES("data/gold.data"));
            AdDB::loadRMS();
            CmdAd::getInstance()->sendRefreshAd();
            break;
        // On a first launch every record is written, each durably (a file synced, renamed, its folder
        // synced, a few milliseconds each): the records load one to a frame, not all in one.
        case 21:
            UserDB::loadRMS1();
            MusicControl::setMusicOpen(UserDB::isMusic());
            MusicControl::setSoundOpen(UserDB::isSound());
            break;
        case 22:
            UserDB::loadRMS2();
            break;
        case 23:
            GoldDB::loadRMS();
            break;
        case 24:
            PopDB::loadRMS();
            break;
        case 25:
            NoteDB::loadRMS();
            break;
        case 26:
            DailyDB::loadRMS();
            break;
        case 30:
            GameControl::OnFlashLed();
            break;
        case 50:
            CmdNote::getInstance()->sendNote();
            // A day's game that did not reach the server in an earlier run goes again now.
            CmdDaily::getInstance()->sendPending();
            SpriteList::loadMainData1();
            break;
        case 60:
            SpriteList::loadMainData2();
            break;
        case 80:
            GameControl::OnFlashLed();
            SpriteList::loadMainData3();
            break;
        case OPEN_NEXT:
            ScreenFlow::get().toFirstScreen(this);
            GameControl::OnFlashLed();
            break;
        default:
            // A quiet frame: one picture of the screens to come, so that none of them decodes its own.
            SpriteList::prefetchNext();
            break;
    }
    ++counter;
}
