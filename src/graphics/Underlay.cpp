#include "graphics/Underlay.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#ifndef __EMSCRIPTEN__
// glBlitFramebuffer, called only when the context reports OpenGL ES 3.
#include <GLES3/gl3.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/GLShader.h"
#include "graphics/QuadBatch.h"

namespace graphics {

void Blitting::check() {
    available = false;
    format = GL_RGBA;
#ifndef __EMSCRIPTEN__
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    GLint surface = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &surface);
    surfaceTopFirst = surface == 0;
    // A copy of bytes wants the picture's texels to be the surface's: 8 bits a channel, alpha included.
    bool eightBits = true;
    for (const GLenum bits : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
        GLint size = 0;
        glGetIntegerv(bits, &size);
        eightBits = eightBits && size == 8;
    }
    const bool complete = surface == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    available = version != nullptr && std::sscanf(version, "OpenGL ES %d", &major) == 1 && major >= 3 &&
                samples == 0 && complete && (surface == 0 || eightBits);
    const auto* const extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLint readFormat = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    if (extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr &&
        readFormat == GL_BGRA_EXT) {
        format = GL_BGRA_EXT;
    }
    // Whatever went wrong in asking stays out of the game's own error checks; bounded, since a lost
    // context may report its loss again and again.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
#endif
}

namespace {

void deleteFramebuffer(unsigned int& texture, unsigned int& framebuffer) {
    if (framebuffer != 0 && glIsFramebuffer(framebuffer) == GL_TRUE) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (texture != 0 && glIsTexture(texture) == GL_TRUE) {
        glDeleteTextures(1, &texture);
    }
    texture = 0;
    framebuffer = 0;
}

// A texture of w x h in `format` behind a new framebuffer object, left bound; false when that framebuffer
// is not complete.
bool makeFramebuffer(unsigned int& texture, unsigned int& framebuffer, const int w, const int h,
                     const GLenum format) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void clearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void Underlay::list(std::vector<QuadRef>& out) const {
    out.clear();
    for (size_t q = 0; q < count(); ++q) {
        const BatchVertex* c = &corners[q * 4];
        out.push_back(QuadRef{c, textures[q], blends[q], quadHash(c, textures[q], blends[q]), false, false});
    }
}

bool Underlay::holds(const size_t mine, const QuadRef& quad) const {
    return quad.texture == textures[mine] && quad.blend == blends[mine] &&
           std::memcmp(quad.corners, &corners[mine * 4], 4 * sizeof(BatchVertex)) == 0;
}

bool Underlay::heldBy(const std::vector<QuadRef>& quads, const bool frameCleared) const {
    if (!valid || frameCleared != cleared || quads.size() < count()) {
        return false;
    }
    for (size_t q = 0; q < count(); ++q) {
        if (!holds(q, quads[q])) {
            return false;
        }
    }
    return true;
}

bool Underlay::heldAmong(const std::vector<QuadRef>& quads, const bool frameCleared,
                         std::vector<size_t>& extras, size_t& end) const {
    extras.clear();
    if (!valid || frameCleared != cleared) {
        return false;
    }
    // Whether they are all there at all, before the dearer test of what lies among them.
    size_t mine = 0;
    size_t q = 0;
    for (; q < quads.size() && mine < count(); ++q) {
        mine += holds(mine, quads[q]) ? 1 : 0;
    }
    if (mine < count()) {
        return false;
    }
    end = q;
    mine = 0;
    for (q = 0; q < end; ++q) {
        if (holds(mine, quads[q])) {
            ++mine;
            continue;
        }
        const Box box = boxOf(quads[q].corners);
        for (size_t later = mine; later < count(); ++later) {
            if (overlap(boxes[later], box)) {
                extras.clear();
                return false;
            }
        }
        extras.push_back(q);
    }
    return true;
}

void Underlay::drop() {
    deleteFramebuffer(texture, framebuffer);
    *this = Underlay();
}

bool Underlay::bind(const int width, const int height, const int previous, const Blitting& blitting,
                    const bool blit) {
    if (unavailable) {
        return false;
    }
    if (texture == 0 || w != width || h != height) {
        drop();
        // Only onto the kind of surface asked about: a picture blitted onto rows that lie the other way
        // would be a mirrored copy, and a turned edge drawn the other way up can cross other pixels.
        const bool sameSurface = (previous == 0) == blitting.surfaceTopFirst;
        blits = blitting.available && blit && sameSurface &&
                makeFramebuffer(texture, framebuffer, width, height, blitting.format);
        upsideDown = blits && blitting.surfaceTopFirst;
        if (!blits) {
            // Drawn upright and copied as a quad, then.
            deleteFramebuffer(texture, framebuffer);
        }
        if (!blits && !makeFramebuffer(texture, framebuffer, width, height, GL_RGBA)) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            drop();
            unavailable = true;
            return false;
        }
        w = width;
        h = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

void Underlay::hold(const std::vector<QuadRef>& quads, const size_t n, const bool frameCleared) {
    valid = true;
    cleared = frameCleared;
    textures.clear();
    blends.clear();
    corners.clear();
    boxes.clear();
    for (size_t q = 0; q < n; ++q) {
        textures.push_back(quads[q].texture);
        blends.push_back(quads[q].blend);
        corners.insert(corners.end(), quads[q].corners, quads[q].corners + 4);
        boxes.push_back(boxOf(quads[q].corners));
    }
}

bool Underlay::build(const DrawTarget& target, const std::vector<DrawCall>& frame,
                     const std::vector<QuadRef>& quads, const size_t n, const bool frameCleared,
                     const Blitting& blitting, const bool blit, const bool onlyInPart) {
    const int sw = target.w;
    const int sh = target.h;
    int box[4] = {0, 0, sw, sh};
    bool inPart = false;
    if (valid && cleared == frameCleared && w == sw && h == sh) {
        list(held_);
        wanted_.assign(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(n));
        inPart = damage_.find(held_, wanted_, sw, sh, box);
    }
    const long pixels = static_cast<long>(box[2] - box[0]) * (box[3] - box[1]);
    if (onlyInPart && (!inPart || pixels > static_cast<long>(sw) * sh / 2)) {
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!bind(sw, sh, previous, blitting, blit)) {
        return false;
    }
    if (inPart) {
        glEnable(GL_SCISSOR_TEST);
        const int bottom = upsideDown ? sh - box[3] : box[1];
        glScissor(box[0], bottom, box[2] - box[0], box[3] - box[1]);
    }
    if (frameCleared) {
        clearToBlack();
    }
    // Turned upside down, the camera's y row changes sign and nothing else: every position the surface
    // would get, mirrored bit for bit.
    float turned[16];
    std::copy(target.camera, target.camera + 16, turned);
    if (upsideDown) {
        for (const int i : {1, 5, 9, 13}) {
            turned[i] = -turned[i];
        }
    }
    DrawTarget into = target;
    into.camera = turned;
    QuadBatch::drawRange(into, frame, 0, n, clipped_);
    if (inPart) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    hold(quads, n, frameCleared);
    baseChecked = false;
    return true;
}

bool Underlay::blitOnto(const bool scissored, const int* box) const {
#ifdef __EMSCRIPTEN__
    // WebGL 1 has no blits.
    (void)scissored;
    (void)box;
    return false;
#else
    if (!blits) {
        return false;
    }
    const int whole[4] = {0, 0, w, h};
    const int* const r = scissored ? box : whole;
    // The picture's rows as it was drawn: mirrored for a surface stored top first, as the surface's.
    const int bottom = upsideDown ? h - r[1] : r[1];
    const int top = upsideDown ? h - r[3] : r[3];
    GLint surface = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &surface);
    // A blit under the scissor is no plain copy of rows; the rectangle itself keeps it inside.
    if (scissored) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(r[0], bottom, r[2], top, r[0], r[1], r[2], r[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(surface));
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
    }
    return true;
#endif
}

void Underlay::draw(const DrawTarget& target, const bool scissored, const int* box) const {
    if (blitOnto(scissored, box)) {
        return;
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The texture's row 0 is the surface's bottom row.
    const std::vector<BatchVertex> quad = {{0, 0, 0, 1, 0, 0, 1, 1, 1, 1},
                                           {fw, 0, 0, 1, 1, 0, 1, 1, 1, 1},
                                           {fw, fh, 0, 1, 1, 1, 1, 1, 1, 1},
                                           {0, fh, 0, 1, 0, 1, 1, 1, 1, 1}};
    target.program->use();
    target.program->PMWUniformMatrix(target.camera);
    glBindTexture(GL_TEXTURE_2D, texture);
    QuadBatch::drawRuns(target, quad, {Run{0, 1, true}}, kBlendAlpha, true);
    // A software rasteriser starts the copy on its threads while the rest is still being set up.
    glFlush();
}

size_t basePrefix(const std::vector<QuadRef>& quads, const size_t count, const int w, const int h) {
    const float surface = static_cast<float>(w) * static_cast<float>(h);
    for (size_t q = count; q-- > 0;) {
        if (quadArea(quads[q], w, h) >= 0.25f * surface) {
            const bool followed = q + 1 < count;
            return followed && coveredArea(quads, q + 1, w, h) >= 1.25f * surface ? q + 1 : 0;
        }
    }
    return 0;
}

void gatherQuads(const std::vector<QuadRef>& quads, const std::vector<size_t>& which,
                 std::vector<DrawCall>& calls) {
    calls.clear();
    for (const size_t q : which) {
        const QuadRef& quad = quads[q];
        if (calls.empty() || calls.back().texture != quad.texture || calls.back().blend != quad.blend ||
            calls.back().solid != quad.solid) {
            calls.push_back(DrawCall{quad.texture, quad.blend, quad.solid, {}, {}, {}, false, {}});
        }
        DrawCall& call = calls.back();
        if (call.runs.empty() || call.runs.back().nearest != quad.nearest) {
            call.runs.push_back(Run{call.vertices.size() / 4, 0, quad.nearest});
        }
        ++call.runs.back().count;
        call.vertices.insert(call.vertices.end(), quad.corners, quad.corners + 4);
    }
}

}  // namespace graphics
