// The image cell of an image item: the source name from the sprite file and the texture loaded for it,
// which it owns. Made by FOpenSprite, drawn through FBitmap.
#pragma once

#include <string>

#include "sprite/FObject.h"

class TextureGL;

class FPixel : public FObject {
public:
    FPixel() = default;
    ~FPixel() override;

    void setSource(const std::string& source) { source_ = source; }
    const std::string& getSource() const { return source_; }
    // Takes the texture over; a texture set before is deleted.
    void setTexture(TextureGL* texture);
    TextureGL* getTexture() const { return texture_; }

private:
    std::string source_;
    TextureGL* texture_ = nullptr;
};
