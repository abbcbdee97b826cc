// Reading back what a test drew into the current GL framebuffer: one pixel, an area's bytes, or the
// rectangle that every non-black pixel lies in. Shared by the renderer's, the sprites' and the screens'
// tests. Every read draws the renderer's pending quads first.
#pragma once

#include <GLES2/gl2.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "graphics/GraphicsGL.h"

namespace readback {

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Left, bottom inclusive; right, top exclusive, in pixels from the bottom-left corner.
struct Rect {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    bool operator==(const Rect& o) const {
        return left == o.left && bottom == o.bottom && right == o.right && top == o.top;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "x " << r.left << ".." << r.right << ", y " << r.bottom << ".." << r.top;
}

inline Rgba pixel(int x, int y) {
    GraphicsGL::flush();
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// The RGBA bytes of the width x height area whose lower-left pixel is (left, bottom), rows bottom-up.
inline std::vector<unsigned char> area(int left, int bottom, int width, int height) {
    GraphicsGL::flush();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// How many pixels of two readings of one area differ in colour; alpha is not compared.
inline size_t differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    return count;
}

// The smallest rectangle holding every pixel that is not black; all zero when nothing was drawn.
inline Rect inked(int width, int height) {
    GraphicsGL::flush();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Rect box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] || p[1] || p[2]) {
                box.left = std::min(box.left, x);
                box.bottom = std::min(box.bottom, y);
                box.right = std::max(box.right, x + 1);
                box.top = std::max(box.top, y + 1);
            }
        }
    }
    return box.right == 0 ? Rect{} : box;
}

}  // namespace readback
