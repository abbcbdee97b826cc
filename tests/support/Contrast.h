// How well a screen's text reads, measured on what the player sees: the screen is drawn whole and then
// without the top layer's own drawing (its text), the pixels that differ are the text, and the darkest of
// them is compared with the pixels around the text by the relative-luminance contrast of the web's
// accessibility rules (text wants at least 4.5:1). Shared by the screens that draw text on the sky.
#pragma once

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "support/ReadBack.h"

namespace contrast {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double luminance(const unsigned char* const rgb) {
    const auto linear = [](const unsigned char channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

inline double ratio(const double a, const double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Measure {
    // Pixels that the top layer's drawing changed.
    size_t textPixels = 0;
    // The darkest text pixel against the darkest and against the lightest pixel around the text, the worse.
    double ratio = 0.0;
};

// Rows bottom .. top - 1 of the screen, `width` pixels wide, as the stack draws it and as it draws without
// `text`'s own draw(); the back and front children of `text` are drawn both times.
inline Measure ofLayer(LayerBase* const text, const int width, const int bottom, const int top) {
    const int height = top - bottom;
    glClear(GL_COLOR_BUFFER_BIT);
    Scene::draw();
    const std::vector<unsigned char> shown = readback::area(0, bottom, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    for (LayerBase* const layer : Scene::layerList) {
        layer->drawBackChild();
        if (layer != text) {
            layer->draw();
        }
        layer->drawChild();
    }
    const std::vector<unsigned char> behind = readback::area(0, bottom, width, height);

    Measure measure;
    double darkest = 2.0;
    int left = width;
    int right = -1;
    int low = height;
    int high = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 4;
            if (shown[at] == behind[at] && shown[at + 1] == behind[at + 1] &&
                shown[at + 2] == behind[at + 2]) {
                continue;
            }
            ++measure.textPixels;
            darkest = std::min(darkest, luminance(&shown[at]));
            left = std::min(left, x);
            right = std::max(right, x);
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    if (measure.textPixels == 0) {
        return measure;
    }
    // Around the text: its bounding box and a margin of 4 pixels, as they are behind the text.
    double around[2] = {2.0, -1.0};
    for (int y = std::max(low - 4, 0); y <= std::min(high + 4, height - 1); ++y) {
        for (int x = std::max(left - 4, 0); x <= std::min(right + 4, width - 1); ++x) {
            const double l = luminance(&behind[(static_cast<size_t>(y) * width + x) * 4]);
            around[0] = std::min(around[0], l);
            around[1] = std::max(around[1], l);
        }
    }
    measure.ratio = std::min(ratio(darkest, around[0]), ratio(darkest, around[1]));
    return measure;
}

}  // namespace contrast
