// One image file (OPD, or PNG through the engine's decoder) as a texture at its stored size: a small image
// shares a page of the texture atlas, a larger one has a GL texture of its own. Made by the resource
// catalogue and the sprite reader; drawn by GraphicsGL.
#pragma once

#include <string>

#include "graphics/TextureAtlas.h"

// A rectangle of an image's texels, counted from its top-left corner; right and bottom are exclusive.
struct TexelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
};

class TextureGL {
public:
    // Loads by the path's last three characters: "png" or "opd", lower case only. Anything else, a missing
    // file or an undecodable one leaves a texture with GL name 0 and size 0 x 0.
    explicit TextureGL(const char* path);
    virtual ~TextureGL();

    TextureGL(const TextureGL&) = delete;
    TextureGL& operator=(const TextureGL&) = delete;

    // The GL name to bind: the atlas page's for a small image.
    virtual unsigned int getTexture() { return texture_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // The image's rectangle in getTexture(), v = 0 at its top row; 0..1 for a texture of its own.
    float getU0() const { return slot_.u0; }
    float getV0() const { return slot_.v0; }
    float getU1() const { return slot_.u1; }
    float getV1() const { return slot_.v1; }
    const AtlasSlot& getSlot() const { return slot_; }
    // Every texel has alpha 255 (an RGB picture, or RGBA without translucency).
    bool isOpaque() const { return opaque_; }
    // The largest rectangle whose texels all have alpha 255 (the whole image when it is opaque); empty
    // when there is none, or for a large translucent image.
    const TexelRect& getOpaqueArea() const { return opaqueArea_; }

    // The largest rectangle of texels with alpha 255 in tightly packed RGBA rows, top row first.
    static TexelRect largestOpaqueArea(const unsigned char* pixels, int width, int height);

    // Creates a GL texture from tightly packed rows, top row first (RGBA, or RGB when hasAlpha is false):
    // linear filtering, clamped at the edges, no mipmaps. Shared with the font's glyph textures.
    // 0 without a GL context (GraphicsGL::isContextLost).
    static unsigned int createTexture(const unsigned char* pixels, int width, int height, bool hasAlpha);

    // Every texture's GL name is gone with the context that held it.
    static void forgetAll();
    // Every texture read from its file again into the current context: an image in the atlas into its old
    // cell, one of its own into a new texture, one that could not be made before made now.
    static void remakeAll();

private:
    void load();
    void loadOpd(const char* fullPath);
    void loadPng(const char* fullPath);
    void upload(const unsigned char* pixels, int width, int height, bool hasAlpha);

    std::string fullPath_;
    unsigned int texture_ = 0;
    // Where the image lies; slot_.page is null for a texture of its own.
    AtlasSlot slot_;
    // The image has a texture of its own, or will have once a lost context is back.
    bool ownTexture_ = false;
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    TexelRect opaqueArea_;
};
