#include "graphics/TextureChar.h"

#include <GLES2/gl2.h>

#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"

TextureChar::TextureChar(int code, int advance, int lineHeight, int size, const unsigned char* pixels)
    : code_(code), advance_(advance), lineHeight_(lineHeight), size_(size) {
    if (pixels && size > 0) {
        texture_ = TextureGL::createTexture(pixels, size, size, true);
    }
}

TextureChar::~TextureChar() {
    if (texture_ != 0) {
        // Pending quads may still sample this glyph.
        GraphicsGL::flush();
        const GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}
