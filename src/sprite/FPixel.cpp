/*
 * Replaces or frees the owned texture; setting the pointer it already holds changes nothing.
 */
#include "sprite/FPixel.h"

#include "graphics/TextureGL.h"

FPixel::~FPixel() {
    delete texture_;
}

void FPixel::setTexture(TextureGL* texture) {
    if (texture != texture_) {
        delete texture_;
        texture_ = texture;
    }
}
