/*
 * Puts one glyph's pixels in an atlas cell, or in a texture of its own, and carries them over a
 * lost context: forget() drops the GL names, and remake() loads the pixels again, after
 * TextureAtlas::remakePages() for a glyph in a page.
 */
#include "graphics/TextureChar.h"

#include <GLES2/gl2.h>

#include "graphics/RendererState.h"
#include "graphics/TextureChanges.h"
#include "graphics/TextureGL.h"

TextureChar::TextureChar(int code, int advance, int lineHeight, int size, const unsigned char* pixels)
    : code_(code), advance_(advance), lineHeight_(lineHeight), size_(size) {
    upload(pixels);
}

void TextureChar::upload(const unsigned char* pixels) {
    if (pixels && size_ > 0) {
        // While the context is lost, add() can still take a cell, but the name it gives is 0.
        const bool shared =
            RendererState::tuning.sharedPages && TextureAtlas::add(pixels, size_, size_, true, slot_);
        texture_ = shared ? slot_.texture : TextureGL::createTexture(pixels, size_, size_, true);
    }
}

void TextureChar::forget() {
    texture_ = 0;
    // slot_.page and the cell stay, so remake() finds the old place.
    slot_.texture = 0;
}

void TextureChar::remake(const unsigned char* pixels) {
    if (texture_ != 0) {
        return;
    }
    if (slot_.page != nullptr) {
        TextureAtlas::refill(slot_, pixels, size_, size_, true);
        texture_ = slot_.texture;
    } else {
        upload(pixels);
    }
}

TextureChar::~TextureChar() {
    // Other images may share the page's texture, so only the cell is given back here.
    if (slot_.page != nullptr) {
        TextureAtlas::release(slot_);
    } else if (texture_ != 0) {
        // Pending quads may still sample this glyph.
        TextureChanges::announce(true);
        const GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}
