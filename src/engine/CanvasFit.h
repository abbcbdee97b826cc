// The drawing buffer of a page's canvas: its CSS size times the screen's pixel density, so that a phone's
// picture is drawn at the screen's own pixels instead of being stretched by the browser. Plain arithmetic,
// no browser here, so the rule is tested natively; the web backend applies it as the page changes size.
#pragma once

namespace engine {

struct CanvasPixels {
    int width = 0;
    int height = 0;
    double ratio = 1.0;  // drawing-buffer pixels per CSS pixel, after the caps below
};

// Above 3 device pixels per CSS pixel nobody sees a difference at a phone's distance (those screens are
// about 460 ppi), while the pixels to fill grow with its square.
constexpr double kMaxCanvasRatio = 3.0;
// Every frame of the page is drawn whole (a background, the frame, the board, blocks, fragments: each pixel
// three or four times over), and the browser copies the canvas once more to show it. At 4 megapixels that
// is about a gigapixel a second at 60 frames, which is what a low-end phone's GPU fills; the buffers (the
// drawing buffer, the one shown and the compositor's) take 48 MiB there. A 390x844 phone at ratio 3 (2.96
// megapixels) is under it; a tablet at ratio 2 or a desktop's full screen is brought down to it.
constexpr long kMaxCanvasPixels = 4L * 1024 * 1024;
// WebGL's drawing buffer is no larger than this on any browser.
constexpr int kMaxCanvasSide = 8192;

// The drawing buffer for a canvas of cssWidth x cssHeight CSS pixels on a screen of `devicePixelRatio`
// (what the browser reports; anything not positive and finite counts as 1). A size not positive and finite
// counts as one CSS pixel.
CanvasPixels fitCanvas(double cssWidth, double cssHeight, double devicePixelRatio);

}  // namespace engine
