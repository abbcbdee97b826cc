// One glyph of the bitmap font ready for drawing: a small white RGBA texture with its advance and line
// height. Made and kept by FontGL; drawn by GraphicsGL::drawTextureChar.
#pragma once

class TextureChar {
public:
    // Uploads `pixels` (size x size RGBA, top row first) into a texture of its own.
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

private:
    int code_ = 0;
    int advance_ = 0;
    int lineHeight_ = 0;
    int size_ = 0;
    unsigned int texture_ = 0;
};
