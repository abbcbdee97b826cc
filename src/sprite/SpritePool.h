// A cache of the sprites, images and numbered image sets of one resource directory, each loaded on its
// first request and kept for the life of the process. SpriteList holds one pool per directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

class FSprite;
class TextureGL;

// One cache entry: a name and, by the list it is in, a sprite, a texture or a list of textures.
struct spritepool_pool {
    std::string name;
    FSprite* sprite = nullptr;
    TextureGL* texture = nullptr;
    std::vector<TextureGL*> textures;
};

class SpritePool {
public:
    // `dir` is relative to the language folder and ends with "/", e.g. "ui/game/".
    explicit SpritePool(std::string dir);
    ~SpritePool();

    SpritePool(const SpritePool&) = delete;
    SpritePool& operator=(const SpritePool&) = delete;

    // The cached object, loaded on the first request. A sprite whose file is missing or damaged comes
    // back with no definition: it draws nothing and is never hit.
    FSprite* checkSprite(const std::string& name);
    TextureGL* checkTexture(const std::string& name);
    // The first request's count decides how many images the list holds; a count of 0 caches nothing.
    std::vector<TextureGL*> checkNumber(const std::string& name, unsigned count);

    FSprite* getSprite(const std::string& name) const;
    TextureGL* getTexture(const std::string& name) const;
    std::vector<TextureGL*> getNumber(const std::string& name) const;

    FSprite* loadSprite(const std::string& name) const;
    TextureGL* loadTexture(const std::string& name) const;
    std::vector<TextureGL*> loadNumber(const std::string& name, unsigned count) const;

    const std::string& getDirectory() const { return dir_; }

private:
    std::string dir_;
    std::vector<spritepool_pool> sprites_;
    std::vector<spritepool_pool> textures_;
    std::vector<spritepool_pool> numbers_;
};
