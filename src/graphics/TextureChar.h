// One glyph of the bitmap font ready for drawing: a small white RGBA image with its advance and line
// height, in a page of the texture atlas like any small picture (so a line of text is one draw call with
// the pictures around it), or in a texture of its own when no page can be had. Made and kept by FontGL;
// drawn by GraphicsGL::drawTextureChar.
#pragma once

#include "graphics/TextureAtlas.h"

class TextureChar {
public:
    // Uploads `pixels` (size x size RGBA, top row first).
    TextureChar(int code, int advance, int lineHeight, int size, const unsigned char* pixels);
    ~TextureChar();

    TextureChar(const TextureChar&) = delete;
    TextureChar& operator=(const TextureChar&) = delete;

    int getID() const { return code_; }
    int getCharW() const { return advance_; }
    int getCharH() const { return lineHeight_; }
    int getWidth() const { return size_; }
    int getHeight() const { return size_; }
    unsigned int getTexture() const { return texture_; }
    // The glyph's rectangle in getTexture(), v = 0 at its top row; 0..1 for a texture of its own.
    const AtlasSlot& getSlot() const { return slot_; }

    // The GL name is gone with the context that held it.
    void forget();
    // The same pixels again, in the current context: in the glyph's old cell when it had one.
    void remake(const unsigned char* pixels);

private:
    void upload(const unsigned char* pixels);

    int code_ = 0;
    int advance_ = 0;
    int lineHeight_ = 0;
    int size_ = 0;
    unsigned int texture_ = 0;
    // slot_.page is null for a texture of its own.
    AtlasSlot slot_;
};
