// The game's catalogue of graphic resources: one cache per resource directory, from which screens and
// game objects ask for sprites, images and digit strips by short names ("close", "frame_line", "num1"),
// and the font the daily note measures with. Pictures are loaded when first asked for, or earlier, on the
// loading screens' quiet frames (prefetchNext), so that a new screen's first frame does not decode them;
// nothing is freed.
#pragma once

#include <string>
#include <vector>

#include "sprite/SpritePool.h"

class FontGL;
class FSprite;
class FSpriteSoul;
class TextureGL;

class SpriteList {
public:
    static void loadFont();
    // Creates the pools with their directories (those not made yet); loads no file.
    static void loadUI();
    // At launch: the pools, and the pictures of the boot screen's frame and backdrop, so that the first
    // frame does not decode them.
    static void prepareBoot();
    // Loads the next picture not loaded yet, in the order the screens of a game first ask for them: one a
    // call, for the loading screens' frames that have nothing else to do. False when there is none left.
    static bool prefetchNext();
    // The boot sequence calls these at its steps; everything is loaded on first request instead.
    static void loadParticle();
    static void loadMainData1();
    static void loadMainData2();
    static void loadMainData3();

    // The definition of the block sprite "sprite/bubble/<number>/"; callers make their own FSprite of it.
    // Null when the file is missing or damaged.
    static FSpriteSoul* getBlockSprite(int number);

    // Shared sprites: everyone who asks for a name gets the same FSprite.
    static FSprite* getGameSprite(const std::string& name);
    static FSprite* getButtonSprite(const std::string& name);
    static FSprite* getPanelSprite(const std::string& name);
    static FSprite* getMenuSprite(const std::string& name);
    static FSprite* getLoadSprite(const std::string& name);

    static TextureGL* getGameTexture(const std::string& name);
    static TextureGL* getPauseTexture(const std::string& name);
    static TextureGL* getOverTexture(const std::string& name);
    static TextureGL* getOptionTexture(const std::string& name);
    static TextureGL* getMenuTexture(const std::string& name);
    static TextureGL* getLoadTexture(const std::string& name);

    // Digit strips "<name>/0.opd" ... "<name>/<count - 1>.opd".
    static std::vector<TextureGL*> getGameNumber(const std::string& name, unsigned count);
    static std::vector<TextureGL*> getOverTexList(const std::string& name, unsigned count);
    static std::vector<TextureGL*> getMenuTexList(const std::string& name, unsigned count);
    static std::vector<TextureGL*> getLoadTexList(const std::string& name, unsigned count);

    // Frees every pool and the font, for tests that need a fresh catalogue; the game never calls it.
    static void reset();

    static SpritePool* bubblePool;
    static SpritePool* gamePool;
    static SpritePool* buttonPool;
    static SpritePool* panelPool;
    static SpritePool* pausePool;
    static SpritePool* overPool;
    static SpritePool* optionPool;
    static SpritePool* menuPool;
    static SpritePool* loadPool;
    static FontGL* font1;
};
