#include "sprite/SpriteList.h"

#include "data/Language.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "sprite/FSprite.h"

SpritePool* SpriteList::bubblePool = nullptr;
SpritePool* SpriteList::gamePool = nullptr;
SpritePool* SpriteList::buttonPool = nullptr;
SpritePool* SpriteList::panelPool = nullptr;
SpritePool* SpriteList::pausePool = nullptr;
SpritePool* SpriteList::overPool = nullptr;
SpritePool* SpriteList::optionPool = nullptr;
SpritePool* SpriteList::menuPool = nullptr;
SpritePool* SpriteList::loadPool = nullptr;
FontGL* SpriteList::font1 = nullptr;

namespace {

// Every pool with its directory, so that loading and freeing them cannot miss one.
struct PoolSlot {
    SpritePool** pool;
    const char* dir;
};

const PoolSlot kPools[] = {
    {&SpriteList::bubblePool, "sprite/bubble/"}, {&SpriteList::gamePool, "ui/game/"},
    {&SpriteList::buttonPool, "ui/button/"},     {&SpriteList::panelPool, "ui/panel/"},
    {&SpriteList::pausePool, "ui/pause/"},       {&SpriteList::overPool, "ui/over/"},
    {&SpriteList::optionPool, "ui/option/"},     {&SpriteList::menuPool, "ui/menu/"},
    {&SpriteList::loadPool, "ui/loading/"},
};

}  // namespace

// A second boot in the same process replaces what the first loaded instead of leaking it.
void SpriteList::loadFont() {
    FontGL* const old = font1;
    font1 = new FontGL(Language::RES("1000.omfd"));
    if (GraphicsGL::curFont == old && old != nullptr) {
        GraphicsGL::setFont(font1);
    }
    delete old;
}

void SpriteList::loadUI() {
    for (const PoolSlot& slot : kPools) {
        delete *slot.pool;
        *slot.pool = new SpritePool(slot.dir);
    }
}

void SpriteList::loadParticle() {}
void SpriteList::loadMainData1() {}
void SpriteList::loadMainData2() {}
void SpriteList::loadMainData3() {}

FSpriteSoul* SpriteList::getBlockSprite(int number) {
    return bubblePool->checkSprite(std::to_string(number))->getSpriteSoul();
}

FSprite* SpriteList::getGameSprite(const std::string& name) {
    return gamePool->checkSprite(name);
}
FSprite* SpriteList::getButtonSprite(const std::string& name) {
    return buttonPool->checkSprite(name);
}
FSprite* SpriteList::getPanelSprite(const std::string& name) {
    return panelPool->checkSprite(name);
}
FSprite* SpriteList::getMenuSprite(const std::string& name) {
    return menuPool->checkSprite(name);
}
FSprite* SpriteList::getLoadSprite(const std::string& name) {
    return loadPool->checkSprite(name);
}

TextureGL* SpriteList::getGameTexture(const std::string& name) {
    return gamePool->checkTexture(name);
}
TextureGL* SpriteList::getPauseTexture(const std::string& name) {
    return pausePool->checkTexture(name);
}
TextureGL* SpriteList::getOverTexture(const std::string& name) {
    return overPool->checkTexture(name);
}
TextureGL* SpriteList::getOptionTexture(const std::string& name) {
    return optionPool->checkTexture(name);
}
TextureGL* SpriteList::getMenuTexture(const std::string& name) {
    return menuPool->checkTexture(name);
}
TextureGL* SpriteList::getLoadTexture(const std::string& name) {
    return loadPool->checkTexture(name);
}

std::vector<TextureGL*> SpriteList::getGameNumber(const std::string& name, unsigned count) {
    return gamePool->checkNumber(name, count);
}
std::vector<TextureGL*> SpriteList::getOverTexList(const std::string& name, unsigned count) {
    return overPool->checkNumber(name, count);
}
std::vector<TextureGL*> SpriteList::getMenuTexList(const std::string& name, unsigned count) {
    return menuPool->checkNumber(name, count);
}
std::vector<TextureGL*> SpriteList::getLoadTexList(const std::string& name, unsigned count) {
    return loadPool->checkNumber(name, count);
}

void SpriteList::reset() {
    for (const PoolSlot& slot : kPools) {
        delete *slot.pool;
        *slot.pool = nullptr;
    }
    delete font1;
    font1 = nullptr;
}
