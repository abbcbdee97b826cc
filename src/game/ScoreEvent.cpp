#include "game/ScoreEvent.h"

#include "game/EventControl.h"
#include "game/Game.h"
#include "game/ScoreSensor.h"
#include "game/WinEventPop.h"
#include "scene/Scene.h"
#include "widgets/Box.h"

ScoreEvent* ScoreEvent::current() {
    // Registered under its type by the loading step; nothing else takes that type.
    return static_cast<ScoreEvent*>(EventControl::getEvent(TYPE));
}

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
    // The frame with the score bar; none outside a round and before the round has built it.
    Box* const frame = Box::of(Scene::getLayer(Game::TYPE));
    if (frame == nullptr) {
        return 0;
    }
    frame->setBarRate(rate);
    if (rate >= 1.0f) {
        frame->setTargetColor(Box::GREEN);
    }
    return 0;
}
