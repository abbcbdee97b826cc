// One GL texture made from one image file (OPD, or PNG through the engine's decoder), uploaded whole at its
// stored size. Made by the resource catalogue and the sprite reader; drawn by GraphicsGL.
#pragma once

class TextureGL {
public:
    // Loads by the path's last three characters: "png" or "opd", lower case only. Anything else, a missing
    // file or an undecodable one leaves a texture with GL name 0 and size 0 x 0.
    explicit TextureGL(const char* path);
    virtual ~TextureGL();

    TextureGL(const TextureGL&) = delete;
    TextureGL& operator=(const TextureGL&) = delete;

    virtual unsigned int getTexture() { return texture_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // Creates a GL texture from tightly packed rows, top row first (RGBA, or RGB when hasAlpha is false):
    // linear filtering, clamped at the edges, no mipmaps. Shared with the font's glyph textures.
    static unsigned int createTexture(const unsigned char* pixels, int width, int height, bool hasAlpha);

private:
    void loadOpd(const char* fullPath);
    void loadPng(const char* fullPath);

    unsigned int texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};
