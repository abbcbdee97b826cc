#include "scene/AB.h"

#include "scene/Scene.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"

AB::AB(LayerBase* const next) : AB(nullptr, next) {}

AB::AB(LayerBase* const prev, LayerBase* const next) : prevLayer(prev), nextLayer(next) {
    // From now until the panel has closed over the old screen nothing updates and nothing is removed, so
    // the old screen (and prevLayer) stay alive and on show under the panel.
    Scene::setPause(true);
}

AB::~AB() {
    delete nextLayer;
}

void AB::init() {
    panel = SpriteList::getPanelSprite("panel2");
    panel->setMotion("show");
    panel->setX(static_cast<float>(Scene::SCREEN_W / 2));
    panel->setY(static_cast<float>(Scene::SCREEN_H / 2));
}

void AB::draw() {
    if (panel->getMotion() == "show" && panel->isOver()) {
        // The screens are swapped while the panel hides them.
        Scene::removeLayer(prevLayer);
        Scene::addLayer(nextLayer);
        // Both are in the stack's hands now; the panel never looks at them again.
        prevLayer = nullptr;
        nextLayer = nullptr;
        panel->setMotion("close");
        Scene::firstLayer(this);
        Scene::setPause(false);
    } else if (panel->getMotion() == "close" && panel->isOver()) {
        Scene::removeLayer(this);
    }
    panel->draw();
    panel->nextFrame();
}
