/*
 * Turns a CSS size and a pixel density into whole drawing-buffer sides, lowering the density first
 * to its own cap and then to fit the area cap, so that both sides shrink together.
 */
#include "engine/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int side(const double css, const double ratio) {
    const double pixels = std::round(css * ratio);
    return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(kMaxCanvasSide)));
}

}  // namespace

CanvasPixels fitCanvas(double cssWidth, double cssHeight, const double devicePixelRatio) {
    cssWidth = std::isfinite(cssWidth) && cssWidth > 0 ? cssWidth : 1.0;
    cssHeight = std::isfinite(cssHeight) && cssHeight > 0 ? cssHeight : 1.0;
    double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    ratio = std::min(ratio, kMaxCanvasRatio);
    const double pixels = cssWidth * ratio * cssHeight * ratio;
    if (pixels > static_cast<double>(kMaxCanvasPixels)) {
        // Area grows with the square of the ratio, hence the root: 2048x2048 at ratio 2 is four
        // times the cap, so the ratio halves to 1.
        ratio *= std::sqrt(static_cast<double>(kMaxCanvasPixels) / pixels);
    }
    CanvasPixels fitted;
    fitted.width = side(cssWidth, ratio);
    fitted.height = side(cssHeight, ratio);
    // Rounding may put the area a few pixels over the cap: one pixel less on the longer side each time.
    while (static_cast<long>(fitted.width) * fitted.height > kMaxCanvasPixels) {
        (fitted.width > fitted.height ? fitted.width : fitted.height) -= 1;
    }
    // The ratio from before rounding and clamping, so width / cssWidth may differ from it.
    fitted.ratio = ratio;
    return fitted;
}

}  // namespace engine
