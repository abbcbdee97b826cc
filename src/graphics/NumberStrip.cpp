// Util's number strips: the numbers on the screens are rows of images from a 17-image digit strip.
#include <string>
#include <vector>

#include "data/Util.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"

namespace {

// The image of a character, or nullptr when the strip is too short to hold it.
TextureGL* imageOf(const std::vector<TextureGL*>& strip, char ch) {
    // The unsigned cast keeps bytes from 0x80 up from turning negative; askToIndex gives them 0. A
    // strip of ten images has digits only, so ':' (11) yields nullptr.
    const size_t index = static_cast<size_t>(Util::askToIndex(static_cast<unsigned char>(ch)));
    return index < strip.size() ? strip[index] : nullptr;
}

// Each character's term is truncated on its own, as the offsets are.
int advanceOf(const TextureGL* image, float scale, int spacing) {
    // A missing image has no width but still takes its spacing.
    const float width = image ? static_cast<float>(image->getWidth()) : 0.0f;
    // Width 15 at scale 0.5 with spacing 2 gives 9.5, cut to 9.
    return static_cast<int>(width * scale + static_cast<float>(spacing));
}

}  // namespace

int Util::askToIndex(int ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    switch (ch) {
        case '/':
            return 10;
        case ':':
            return 11;
        case '$':
            return 12;
        case 'x':
            return 13;
        case '.':
            return 14;
        case ',':
            return 15;
        case '+':
            return 16;
        default:
            // Unknown characters, a space or '-' included, show as the digit 0.
            return 0;
    }
}

int Util::getNumberWidth(const std::vector<TextureGL*>& strip, const std::string& text, float scale,
                         int spacing) {
    // Spacing is scaled and truncated once, before the per-character sums: 3 at scale 0.5 becomes
    // 1. drawNumber does the same, so that both agree.
    const int s = static_cast<int>(static_cast<float>(spacing) * scale);
    int total = 0;
    for (const char ch : text) {
        // Spacing is added after the last character too, so it counts in the total and shifts
        // right-aligned and centred rows.
        total += advanceOf(imageOf(strip, ch), scale, s);
    }
    return total;
}

int Util::drawNumber(const std::vector<TextureGL*>& strip, const std::string& text, float scale, float alpha,
                     int x, int y, int anchor, int spacing) {
    // The first image is required because its height stands for the whole row; later null images
    // are merely skipped.
    if (text.empty() || strip.empty() || !strip[0]) {
        return 0;
    }
    const int h = static_cast<int>(static_cast<float>(strip[0]->getHeight()) * scale);
    const int s = static_cast<int>(static_cast<float>(spacing) * scale);
    const int total = getNumberWidth(strip, text, scale, spacing);
    int x0 = x;
    int y0 = y;
    // Anchors without a case leave (x, y) as the row's bottom-left corner.
    switch (anchor) {
        case GraphicsGL::BOTTOM_RIGHT:
            x0 = x - total;
            break;
        case GraphicsGL::BOTTOM_CENTER:
            x0 = x - total / 2;
            break;
        case GraphicsGL::CENTER:
            x0 = x - total / 2;
            y0 = y - h / 2;
            break;
        case GraphicsGL::LEFT_CENTER:
            y0 = y - h / 2;
            break;
        default:
            break;
    }
    gltfcb p;
    p.alpha = alpha;
    p.scaleX = scale;
    p.scaleY = scale;
    int offset = 0;
    for (const char ch : text) {
        TextureGL* image = imageOf(strip, ch);
        if (image) {
            GraphicsGL::drawTexture(image, x0 + offset, y0, p, GraphicsGL::BOTTOM_LEFT);
        }
        // Truncated at each step to match advanceOf: two images 15 wide at scale 0.5 with s = 2
        // start at 0 and 9, and the total is 18.
        offset = static_cast<int>(static_cast<float>(offset) + (image ? image->getWidth() : 0) * scale +
                                  static_cast<float>(s));
    }
    return total;
}
