// The page's drawing buffer: the canvas's CSS size times the screen's density, sharp on a phone, brought
// down where a phone's GPU would have too many pixels to fill, and never empty or undefined whatever the
// browser reports.
#include "engine/CanvasFit.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(CanvasFit, TheCssSizeTimesTheDensityUpToThreeAndFourMegapixels) {
    struct Case {
        double cssWidth;
        double cssHeight;
        double density;
        int width;
        int height;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case c : {
             Case{390, 844, 3, 1170, 2532},      // a tall phone: its own pixels
             Case{844, 390, 3, 2532, 1170},      // the same phone turned
             Case{390, 844, 4, 1170, 2532},      // denser screens draw at 3
             Case{412, 915, 2.625, 1082, 2402},  // rounded to whole pixels
             Case{390.5, 844.25, 2, 781, 1689},  // fractional CSS sizes too
             Case{800, 640, 1, 800, 640},        // a desktop window
             Case{1024, 1366, 2, 1773, 2365},    // a tablet: 5.6 megapixels brought down to 4
             Case{3840, 2160, 1, 2730, 1536},    // a desktop's full screen, likewise
             Case{390, 844, 0, 390, 844},        // no density reported: 1
             Case{390, 844, nan, 390, 844}, Case{390, 844, -2, 390, 844}, Case{390, 844, infinity, 390, 844},
             Case{0, 0, 3, 3, 3},                                  // a canvas with no size yet: one CSS pixel
             Case{nan, -5, 3, 3, 3}, Case{100000, 1, 1, 8192, 1},  // no side past WebGL's limit
         }) {
        SCOPED_TRACE(testing::Message() << c.cssWidth << "x" << c.cssHeight << " at " << c.density);
        const engine::CanvasPixels fitted = engine::fitCanvas(c.cssWidth, c.cssHeight, c.density);
        EXPECT_EQ(fitted.width, c.width);
        EXPECT_EQ(fitted.height, c.height);
        EXPECT_LE(static_cast<long>(fitted.width) * fitted.height, engine::kMaxCanvasPixels);
        EXPECT_GT(fitted.ratio, 0);
        EXPECT_LE(fitted.ratio, engine::kMaxCanvasRatio);
    }
}

TEST(CanvasFit, ABufferBroughtDownKeepsTheCanvassAspect) {
    for (const double density : {2.0, 2.5, 3.0}) {
        for (const double cssHeight : {1366.0, 1500.0, 2000.0}) {
            SCOPED_TRACE(testing::Message() << density << " " << cssHeight);
            const engine::CanvasPixels fitted = engine::fitCanvas(1024, cssHeight, density);
            EXPECT_LE(static_cast<long>(fitted.width) * fitted.height, engine::kMaxCanvasPixels);
            // The browser stretches the buffer over the canvas: off by more than a pixel, it would blur.
            EXPECT_NEAR(fitted.width, 1024 * fitted.ratio, 1.0);
            EXPECT_NEAR(fitted.height, cssHeight * fitted.ratio, 1.0);
        }
    }
}
