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

// A picture a screen asks for: a sprite ('S'), an image ('T') or a strip of `count` images ('N').
struct Wanted {
    SpritePool** pool;
    char kind;
    const char* name;
    unsigned count;
};

// The boot screen's frame and backdrop (widgets/Box), asked for in the first frame.
const Wanted kBoot[] = {
    {&SpriteList::buttonPool, 'S', "pause", 0},
    {&SpriteList::panelPool, 'S', "panel1", 0},
    {&SpriteList::menuPool, 'S', "bg", 0},
    {&SpriteList::menuPool, 'S', "led", 0},
};

// The pictures of the transition, the note, the menu, the loading screens, the round and its end, in the
// order a game first asks for them. The counts are those of the callers' first requests.
const Wanted kLater[] = {
    {&SpriteList::panelPool, 'S', "panel2", 0},
    {&SpriteList::buttonPool, 'S', "close", 0},
    {&SpriteList::buttonPool, 'S', "daily", 0},
    {&SpriteList::menuPool, 'T', "note_card", 0},
    {&SpriteList::buttonPool, 'S', "left", 0},
    {&SpriteList::buttonPool, 'S', "right", 0},
    {&SpriteList::menuPool, 'T', "quarvel_text", 0},
    {&SpriteList::menuPool, 'T', "coin_text", 0},
    {&SpriteList::menuPool, 'N', "num1", 17},
    {&SpriteList::gamePool, 'N', "num1", 17},
    {&SpriteList::menuPool, 'S', "1001", 0},
    {&SpriteList::menuPool, 'S', "1002", 0},
    {&SpriteList::menuPool, 'S', "1003", 0},
    {&SpriteList::menuPool, 'S', "1004", 0},
    {&SpriteList::menuPool, 'S', "1005", 0},
    {&SpriteList::menuPool, 'S', "1006", 0},
    {&SpriteList::loadPool, 'T', "level_text", 0},
    {&SpriteList::loadPool, 'N', "num1", 17},
    {&SpriteList::gamePool, 'S', "frame_line", 0},
    {&SpriteList::gamePool, 'S', "you_win", 0},
    {&SpriteList::gamePool, 'S', "you_lose", 0},
    {&SpriteList::gamePool, 'T', "target_text", 0},
    {&SpriteList::gamePool, 'T', "score_text", 0},
    {&SpriteList::gamePool, 'T', "level_text", 0},
    {&SpriteList::gamePool, 'T', "laset_bonus_text", 0},
    {&SpriteList::bubblePool, 'S', "1000", 0},
    {&SpriteList::bubblePool, 'S', "1001", 0},
    {&SpriteList::bubblePool, 'S', "1002", 0},
    {&SpriteList::bubblePool, 'S', "1003", 0},
    {&SpriteList::bubblePool, 'S', "1004", 0},
    {&SpriteList::bubblePool, 'S', "1005", 0},
    {&SpriteList::bubblePool, 'S', "1006", 0},
    {&SpriteList::bubblePool, 'S', "1007", 0},
    {&SpriteList::overPool, 'T', "score_text", 0},
    {&SpriteList::overPool, 'T', "high_score_text", 0},
    {&SpriteList::overPool, 'T', "reword_coin_text", 0},
    {&SpriteList::overPool, 'T', "score_frame", 0},
    {&SpriteList::overPool, 'N', "num1", 17},
    {&SpriteList::buttonPool, 'S', "exit", 0},
    {&SpriteList::loadPool, 'S', "load", 0},
};

// Where prefetchNext() goes on; everything before it is loaded or was looked at.
size_t nextWanted = 0;
int nextGlyph = 0;

bool isLoaded(const Wanted& wanted) {
    const SpritePool* const pool = *wanted.pool;
    switch (wanted.kind) {
        case 'S':
            return pool->getSprite(wanted.name) != nullptr;
        case 'T':
            return pool->getTexture(wanted.name) != nullptr;
        default:
            return !pool->getNumber(wanted.name).empty();
    }
}

// Loads it as its first request would, into the same cache entry.
void load(const Wanted& wanted) {
    SpritePool* const pool = *wanted.pool;
    switch (wanted.kind) {
        case 'S':
            pool->checkSprite(wanted.name);
            break;
        case 'T':
            pool->checkTexture(wanted.name);
            break;
        default:
            pool->checkNumber(wanted.name, wanted.count);
            break;
    }
}

}  // namespace

void SpriteList::prepareBoot() {
    // A launch starts from new pools: a second boot in the same process replaces what the first loaded
    // instead of leaking it, and its prefetch starts again from the first picture.
    for (const PoolSlot& slot : kPools) {
        delete *slot.pool;
        *slot.pool = nullptr;
    }
    nextWanted = 0;
    loadUI();
    for (const Wanted& wanted : kBoot) {
        load(wanted);
    }
}

bool SpriteList::prefetchNext() {
    constexpr size_t kCount = sizeof kLater / sizeof kLater[0];
    while (nextWanted < kCount) {
        const Wanted& wanted = kLater[nextWanted++];
        if (*wanted.pool && !isLoaded(wanted)) {
            load(wanted);
            return true;
        }
    }
    // Then the glyphs of the printable ASCII codes in both fonts (the one that draws, the one the note
    // measures with), a few a call: the note's first frame would otherwise make a hundred glyphs at once.
    constexpr int kFirstCode = 32;
    constexpr int kCodes = 95;
    constexpr int kGlyphsPerCall = 8;
    FontGL* const fonts[] = {GraphicsGL::getFont(), font1};
    bool loaded = false;
    for (int made = 0; made < kGlyphsPerCall && nextGlyph < 2 * kCodes; ++made, ++nextGlyph) {
        if (FontGL* const font = fonts[nextGlyph / kCodes]) {
            font->getTextureChar(kFirstCode + nextGlyph % kCodes);
            loaded = true;
        }
    }
    return loaded;
}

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
        if (!*slot.pool) {
            *slot.pool = new SpritePool(slot.dir);
        }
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
    nextWanted = 0;
    nextGlyph = 0;
}
