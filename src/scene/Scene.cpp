/*
 * Runs the layer stack. A new layer goes on top and is initialised at once, while removal only
 * marks a layer dead; the next unfrozen updata() closes and deletes the marked ones before it
 * walks the rest. Updates and touches go from the top down and may stop at a layer, while drawing
 * goes from the bottom up through the whole stack. The walks run over a copy of the list, so
 * handlers may add, mark or reorder layers, but must not delete one.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

#include "scene/LayerBase.h"

namespace {

constexpr int kDesignWidth = 640;
constexpr int kShortHeight = 960;
constexpr int kTallHeight = 1136;

// Layers added or moved during a walk must not change which layers that walk visits.
std::vector<LayerBase*> snapshot() {
    return Scene::layerList;
}

// A touch goes from the top layer down, on to the next layer only through a layer that lets it pass.
template <typename Handle>
void touchWalk(const Handle& handle) {
    const std::vector<LayerBase*> walk = snapshot();
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        handle(**it);
        if (!(*it)->isThrough()) {
            break;
        }
    }
}

}  // namespace

int Scene::SCREEN_W = kDesignWidth;
int Scene::SCREEN_H = kShortHeight;
int Scene::screenType = 1;
std::vector<LayerBase*> Scene::layerList;
bool Scene::isPause = false;

void Scene::init(const int w, const int h) {
    // Each value tells how far the scales across and down differ for one design, 0 being an exact
    // fit. For 750 x 1334 they are about 0.218 and 0.002, so the tall design is chosen; 768 x 1024
    // gives 0.133 and 0.299, so the short one is.
    const float d4 = checkIphone4(static_cast<float>(w), static_cast<float>(h));
    const float d6 = checkIphone6(static_cast<float>(w), static_cast<float>(h));
    SCREEN_W = kDesignWidth;
    // A tie keeps the shorter design.
    if (d4 > d6) {
        screenType = 2;
        SCREEN_H = kTallHeight;
    } else {
        screenType = 1;
        SCREEN_H = kShortHeight;
    }
}

float Scene::checkIphone4(const float w, const float h) {
    return std::fabs(w / static_cast<float>(kDesignWidth) - h / static_cast<float>(kShortHeight));
}

float Scene::checkIphone6(const float w, const float h) {
    return std::fabs(w / static_cast<float>(kDesignWidth) - h / static_cast<float>(kTallHeight));
}

int Scene::getScreenType() {
    return screenType;
}

void Scene::setLayer(LayerBase* const layer) {
    // The old layers stay on the stack below the new one until the next clearLayer(); with a null
    // layer they are still marked and nothing replaces them.
    for (LayerBase* const old : layerList) {
        old->setDead(true);
    }
    addLayer(layer);
}

void Scene::addLayer(LayerBase* const layer) {
    if (!layer) {
        return;
    }
    // Pushed before init(), so a layer that init() adds in turn lands above this one.
    layerList.push_back(layer);
    layer->init();
}

void Scene::removeLayer(LayerBase* const layer) {
    if (layer && std::find(layerList.begin(), layerList.end(), layer) != layerList.end()) {
        layer->setDead(true);
    }
}

void Scene::removeLayer(const int type) {
    for (LayerBase* const layer : layerList) {
        // Only the lowest match is marked, and children are not searched, unlike in getLayer().
        if (layer->getType() == type) {
            layer->setDead(true);
            return;
        }
    }
}

LayerBase* Scene::getLayer(const int type) {
    for (LayerBase* const layer : layerList) {
        if (layer->getType() == type) {
            return layer;
        }
        if (LayerBase* const found = layer->getChild(type)) {
            return found;
        }
    }
    return nullptr;
}

void Scene::firstLayer(LayerBase* const layer) {
    const auto found = std::find(layerList.begin(), layerList.end(), layer);
    if (found != layerList.end()) {
        // The others keep their order: moving B in [A, B, C] gives [A, C, B].
        std::rotate(found, found + 1, layerList.end());
    }
}

void Scene::setPause(const bool pause) {
    isPause = pause;
}

void Scene::clearLayer() {
    for (;;) {
        // The search starts afresh after each deletion, since close() may have changed the list;
        // layers it marks dead go in this same call.
        const auto dead = std::find_if(layerList.begin(), layerList.end(),
                                       [](const LayerBase* const layer) { return layer->isDead(); });
        if (dead == layerList.end()) {
            return;
        }
        LayerBase* const layer = *dead;
        layer->close();
        layer->clearChild();
        // close() may have changed the stack, so the layer is looked up again; it leaves the list before
        // deletion so that a destructor asking the stack never meets itself.
        const auto at = std::find(layerList.begin(), layerList.end(), layer);
        if (at != layerList.end()) {
            layerList.erase(at);
        }
        delete layer;
    }
}

void Scene::updata(const int arg) {
    // Returning before clearLayer() keeps dead layers alive, and drawn, while frozen.
    if (isPause) {
        return;
    }
    clearLayer();
    const std::vector<LayerBase*> walk = snapshot();
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        LayerBase* const layer = *it;
        layer->updata(arg);
        layer->updataChild();
        // Asked after the update, so a layer can change its answer in that very step. The flag
        // starts out set, so by default only the top layer runs.
        if (layer->isPause()) {
            break;
        }
    }
}

void Scene::draw() {
    for (LayerBase* const layer : snapshot()) {
        layer->drawBackChild();
        layer->draw();
        layer->drawChild();
    }
}

void Scene::touchDown(const float x, const float y) {
    touchWalk([x, y](LayerBase& layer) {
        // The tap tracking sees the point before the handlers do.
        layer.openOneTouch(static_cast<int>(x), static_cast<int>(y));
        layer.touchDown(x, y);
        layer.touchDownChild(x, y);
    });
}

void Scene::touchMove(const float x, const float y) {
    touchWalk([x, y](LayerBase& layer) {
        layer.closeOneTouch(static_cast<int>(x), static_cast<int>(y));
        layer.touchMove(x, y);
        layer.touchMoveChild(x, y);
    });
}

void Scene::touchUp(const float x, const float y) {
    touchWalk([x, y](LayerBase& layer) {
        layer.touchUp(x, y);
        layer.touchUpChild(x, y);
    });
}

void Scene::reset() {
    std::vector<LayerBase*> owned;
    // The list is emptied first, so a destructor asking the stack finds no half-deleted layers.
    owned.swap(layerList);
    for (LayerBase* const layer : owned) {
        layer->clearChild();
        delete layer;
    }
    SCREEN_W = kDesignWidth;
    SCREEN_H = kShortHeight;
    screenType = 1;
    isPause = false;
}
