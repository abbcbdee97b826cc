#include "game/WinEventPop.h"

#include "data/SystemTime.h"
#include "game/EventControl.h"
#include "game/ScoreEvent.h"
#include "rules/Scoring.h"

namespace {

// The round asks every frame; the answer is worked out at most this often.
constexpr float kCheckInterval = 1.0f;

}  // namespace

void WinEventPop::init(const int levelNumber) {
    level = levelNumber;
    target = getTarget(levelNumber);
    lastCheck = 0.0f;
}

int WinEventPop::getTarget(const int levelNumber) {
    return levelTarget(levelNumber);
}

bool WinEventPop::acceptEvent() {
    const float now = SystemTime::stime();
    if (now - lastCheck < kCheckInterval) {
        return false;
    }
    lastCheck = now;
    const ScoreEvent* const score = ScoreEvent::current();
    return score != nullptr && score->getScore() >= target;
}
