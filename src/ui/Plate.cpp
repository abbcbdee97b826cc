/*
 * Draws the borrowed picture around its stored centre; setInk is static, so text needs no plate
 * object.
 */
#include "ui/Plate.h"

#include "graphics/GraphicsGL.h"

Plate::Plate(TextureGL* const picture, const int centreX, const int centreY)
    : picture(picture), centreX(centreX), centreY(centreY) {}

void Plate::draw() {
    GraphicsGL::drawTexture(picture, centreX, centreY, GraphicsGL::CENTER);
}

void Plate::setInk() {
    GraphicsGL::setColor(INK_R, INK_G, INK_B, 255);
}
