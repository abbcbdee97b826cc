#include "game/ScoreEvent.h"

#include "game/EventControl.h"
#include "game/Game.h"
#include "game/ScoreSensor.h"
#include "game/WinEventPop.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "widgets/Box.h"

namespace {

// The frame with the score bar, among the round's descendants; null outside a round and before it is built.
Box* frameOfRound() {
    LayerBase* const round = Scene::getLayer(Game::TYPE);
    return round == nullptr ? nullptr : static_cast<Box*>(round->getChild(Box::TYPE));
}

}  // namespace

int ScoreEvent::getSensor(SensorBase& sensor) {
    if (sensor.getType() != ScoreSensor::TYPE) {
        return 0;
    }
    score += static_cast<ScoreSensor&>(sensor).score;
    const auto* const win = static_cast<WinEventPop*>(EventControl::getEvent(WinEventPop::TYPE));
    if (win == nullptr) {
        return 0;
    }
    // The share of the level's target reached so far: the fill of the frame's score bar.
    const float rate = static_cast<float>(score) / static_cast<float>(win->getTarget());
    Box* const frame = frameOfRound();
    if (frame == nullptr) {
        return 0;
    }
    frame->setBarRate(rate);
    if (rate >= 1.0f) {
        frame->setTargetColor(Box::GREEN);
    }
    return 0;
}
