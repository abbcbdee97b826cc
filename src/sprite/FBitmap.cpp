/*
 * Draws one image with the matrix, colour and blend of its placement, and answers the rest of the
 * item interface with empty bodies or fixed values.
 */
#include "sprite/FBitmap.h"

#include <utility>

#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/FPixel.h"

FBitmap::FBitmap(const int id, std::string key) : FItem(id, std::move(key)) {}

void FBitmap::init(float, float, int, int, GLMatrix*) {}

void FBitmap::draw(float x, float y, int, const int flip, GLMatrix* m, const SP_PROPERTY p) {
    TextureGL* const t = pixel_ != nullptr ? pixel_->getTexture() : nullptr;
    // An image whose file was missing has no GL name: there is nothing to draw.
    if (t == nullptr || t->getTexture() == 0 || m == nullptr) {
        return;
    }
    glmfcb g;
    if (flip == 1) {
        // An image 40 wide placed at x = 100 starts at 60, so its mirrored picture ends at 100.
        x -= static_cast<float>(t->getWidth());
        g.flip = GraphicsGL::FLIP_X;
    } else if (flip != 0) {
        // Any other flip value drops the position and draws unmirrored from the origin, as
        // FFrameItem::draw() does with its own offset.
        x = 0.0f;
        y = 0.0f;
    }
    g.red = p.red;
    g.green = p.green;
    g.blue = p.blue;
    g.alpha = p.alpha;
    g.matrix = *m;
    g.blend = p.blend;
    GraphicsGL::drawTexture(t, x, y, g);
}

int FBitmap::isOver(int) {
    // FFrame::isOver() needs every placement to be over, so an image never holds a frame back.
    return 1;
}

int FBitmap::isCollision(float, float, int, int, GLMatrix*, BoxCollide*) {
    return 0;
}

int FBitmap::isCollision(float, float, int, int, GLMatrix*, FSprite*) {
    return 0;
}

void FBitmap::openCollide(int, int, int) {}

void FBitmap::openCollide(int, int) {}

void FBitmap::closeCollide(int, int) {}

void FBitmap::changeItem(int, FItem*) {}

std::array<int, 4> FBitmap::getCollisionRect(int) const {
    return {0, 0, 0, 0};
}
