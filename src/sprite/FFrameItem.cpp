#include "sprite/FFrameItem.h"

#include <climits>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"
#include "sprite/FFrameItemData.h"
#include "sprite/FItem.h"

FFrameItem::FFrameItem(FItem* item, FFrameItemData* data) : item_(item), data_(data) {}

void FFrameItem::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    item_->init(x, y, frame, flip, m);
}

void FFrameItem::draw(float x, float y, const int frame, const int flip, GLMatrix* m, SP_PROPERTY p) {
    const float dx = static_cast<float>(whole(data_->getDX()));
    const float dy = static_cast<float>(whole(data_->getDY()));
    float r = data_->getRotateZ();
    if (flip == 0) {
        x += dx;
        y += dy;
    } else if (flip == 1) {
        x -= dx;
        y += dy;
        r = -r;
    } else {
        x = 0.0f;
        y = 0.0f;
        r = 0.0f;
    }
    p.alpha *= data_->getAlpha();
    p.red *= data_->getRed();
    p.green *= data_->getGreen();
    p.blue *= data_->getBlue();
    if (p.blend == 0) {
        p.blend = data_->getBlend();
    }
    pushMatrix(m);
    multiplyAbout(m, x, y, -r, data_->getScaledX(), data_->getScaledY());
    item_->draw(x, y, frame, flip, m, p);
    popMatrix(m);
}

int FFrameItem::isOver(const int frame) {
    return item_->isOver(frame);
}

int FFrameItem::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            BoxCollide* box) {
    const float px = static_cast<float>(whole(x + static_cast<float>(whole(data_->getDX()))));
    const float py = static_cast<float>(whole(y + static_cast<float>(whole(data_->getDY()))));
    pushMatrix(m);
    multiplyAbout(m, px, py, -data_->getRotateZ(), data_->getScaledX(), data_->getScaledY());
    const int hit = item_->isCollision(px, py, frame, flip, m, box);
    popMatrix(m);
    return hit;
}

int FFrameItem::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            FSprite* other) {
    const float px = static_cast<float>(whole(x + static_cast<float>(whole(data_->getDX()))));
    const float py = static_cast<float>(whole(y + static_cast<float>(whole(data_->getDY()))));
    pushMatrix(m);
    multiplyAbout(m, px, py, -data_->getRotateZ(), data_->getScaledX(), data_->getScaledY());
    const int hit = item_->isCollision(px, py, frame, flip, m, other);
    popMatrix(m);
    return hit;
}

void FFrameItem::openCollide(const int frame, const int id, const int unused) {
    item_->openCollide(frame, id, unused);
}

void FFrameItem::openCollide(const int frame, const int id) {
    item_->openCollide(frame, id);
}

void FFrameItem::closeCollide(const int frame, const int id) {
    item_->closeCollide(frame, id);
}

void FFrameItem::changeItem(const int id, FItem* item) {
    if (item_ != nullptr && item_->getID() == id && item != nullptr) {
        item_ = item;
    }
}

void FFrameItem::pushMatrix(const GLMatrix* m) {
    GLMatrix::copyMatrix(m->mat, saved_);
}

void FFrameItem::popMatrix(GLMatrix* m) const {
    GLMatrix::copyMatrix(saved_, m->mat);
}

void FFrameItem::multiplyAbout(GLMatrix* m, const float x, const float y, const float rotateZ,
                               const float scaleX, const float scaleY) {
    GLMatrix step;
    step.populateFromTranslation(glvector{x, y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromRotation(glvector{0.0f, 0.0f, rotateZ});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromScale(glvector{scaleX, scaleY, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromTranslation(glvector{-x, -y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
}

int FFrameItem::whole(const float v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483648.0f) {
        return INT_MAX;
    }
    if (v <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}
