/*
 * Serves named resources from three separate lists, so a sprite and an image may share a name. A
 * check method looks in its list through the matching get method, and on a miss calls the load
 * method, stores the entry and looks it up again. The pool owns what it has stored, and callers
 * must not delete it. The load methods called directly bypass the lists and return new objects
 * that the pool does not track.
 */
#include "sprite/SpritePool.h"

#include <utility>

#include "data/Language.h"
#include "graphics/TextureGL.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSprite.h"

namespace {

// The first entry with the name, or nullptr.
const spritepool_pool* find(const std::vector<spritepool_pool>& entries, const std::string& name) {
    // The result points into the vector, so it must be used before the next push_back, which may
    // move the entries.
    for (const spritepool_pool& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Language::RES hands out a buffer that its next call overwrites, so every path is copied at once.
std::string resourcePath(const std::string& path) {
    return std::string(Language::RES(path));
}

}  // namespace

SpritePool::SpritePool(std::string dir) : dir_(std::move(dir)) {}

SpritePool::~SpritePool() {
    for (const spritepool_pool& entry : sprites_) {
        // Deleting a sprite also drops its reference to the soul, which survives if other sprites
        // still use it.
        delete entry.sprite;
    }
    for (const spritepool_pool& entry : textures_) {
        delete entry.texture;
    }
    for (const spritepool_pool& entry : numbers_) {
        for (const TextureGL* texture : entry.textures) {
            delete texture;
        }
    }
}

FSprite* SpritePool::checkSprite(const std::string& name) {
    if (FSprite* cached = getSprite(name)) {
        return cached;
    }
    spritepool_pool entry;
    entry.name = name;
    // A failed load still gives a non-null sprite, so it is cached like any other and the file is
    // not tried again on the next request.
    entry.sprite = loadSprite(name);
    sprites_.push_back(std::move(entry));
    return getSprite(name);
}

TextureGL* SpritePool::checkTexture(const std::string& name) {
    if (TextureGL* cached = getTexture(name)) {
        return cached;
    }
    spritepool_pool entry;
    entry.name = name;
    entry.texture = loadTexture(name);
    textures_.push_back(std::move(entry));
    return getTexture(name);
}

std::vector<TextureGL*> SpritePool::checkNumber(const std::string& name, unsigned count) {
    std::vector<TextureGL*> cached = getNumber(name);
    if (!cached.empty()) {
        // The first list wins: a later call asking for a different count gets the same images.
        return cached;
    }
    spritepool_pool entry;
    entry.name = name;
    entry.textures = loadNumber(name, count);
    numbers_.push_back(std::move(entry));
    return getNumber(name);
}

FSprite* SpritePool::getSprite(const std::string& name) const {
    const spritepool_pool* entry = find(sprites_, name);
    return entry ? entry->sprite : nullptr;
}

TextureGL* SpritePool::getTexture(const std::string& name) const {
    const spritepool_pool* entry = find(textures_, name);
    return entry ? entry->texture : nullptr;
}

std::vector<TextureGL*> SpritePool::getNumber(const std::string& name) const {
    const spritepool_pool* entry = find(numbers_, name);
    // The vector is a copy, but its textures are still the pool's; an unknown name gives an empty
    // list.
    return entry ? entry->textures : std::vector<TextureGL*>();
}

FSprite* SpritePool::loadSprite(const std::string& name) const {
    // With dir_ "ui/game/" and the name "you_win", the path asked for is "ui/game/you_win/".
    const std::string dir = resourcePath(dir_ + name + "/");
    // The form with an id collects no motion names, so getMotionNames is empty for pooled sprites,
    // though setMotion still finds motions through the soul.
    return new FSprite(0, FOpenSprite::load(dir.c_str()));
}

TextureGL* SpritePool::loadTexture(const std::string& name) const {
    return new TextureGL(resourcePath(dir_ + name + ".opd").c_str());
}

std::vector<TextureGL*> SpritePool::loadNumber(const std::string& name, unsigned count) const {
    std::vector<TextureGL*> textures;
    textures.reserve(count);
    // Files are numbered from 0: "num1" with a count of 17 loads num1/0.opd to num1/16.opd, and
    // the list index equals the file number.
    for (unsigned i = 0; i < count; ++i) {
        textures.push_back(
            new TextureGL(resourcePath(dir_ + name + "/" + std::to_string(i) + ".opd").c_str()));
    }
    return textures;
}
