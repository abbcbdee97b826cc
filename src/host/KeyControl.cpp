#include "host/KeyControl.h"

#include <initializer_list>

#include "app/GameView.h"
#include "engine/Types.h"
#include "host/HostFinger.h"
#include "scene/ScreenFlow.h"

namespace {

using hostfinger::touch;
using Point = std::pair<float, float>;
using Screen = GameView::Screen;

// A new game left alone this long (a transition that never ends) is given up rather than tapped later.
constexpr int kNewGameFrames = 30 * 60;

// The frame's orange button behind every screen, as the view names it.
const char* const kFrameButton = "pause";

// No widget: the menu keeps its buttons as they are, so the key asks the flow.
void openDaily() {
    ScreenFlow::get().toDaily();
}

// The next tap towards a new game on the game-over screen or the menu: back to the menu, leaf back to its
// first page, PLAY (game button 1). Nothing where none of these is on show.
std::optional<Point> newGameStep() {
    switch (GameView::top()) {
        case Screen::GameOver:
            return GameView::tap("exit");
        case Screen::Menu:
            return GameView::tap(GameView::menuPage() > 0 ? "left" : "game1");
        default:
            return std::nullopt;
    }
}

// Whether the next step towards a new game is PLAY itself, the last one.
bool isPlay() {
    return GameView::menuPage() == 0;
}

struct Meaning {
    Screen screen;
    std::initializer_list<HostKey> keys;
    // The target the key taps, by the view's name; null with `newGame` or `act`.
    const char* target;
    bool newGame = false;  // the tap is the first step of a walk to PLAY
    // Instead of a tap, where the screen has no widget for the key.
    void (*act)() = nullptr;
};

// Escape is the orange button, or the open dialog's own close; Enter, Space and the pad's Start are the
// screen's main button (Start pauses a round instead); N starts a new game; D is the daily board (on the
// note its button, on the menu the flow's way there, on the daily result its DAILY button, in the options
// the name). In a round the arrows, Enter and Space belong to the board's cursor (BoardCursor). On the
// name entry the keyboard types into the text box; only the pad reaches the table there. Anything not
// listed means nothing.
const Meaning kMeanings[] = {
    {Screen::Note, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, "close"},
    {Screen::Note, {HostKey::D}, "daily"},
    {Screen::Menu, {HostKey::Escape}, kFrameButton},
    {Screen::Menu, {HostKey::Enter, HostKey::Space, HostKey::N, HostKey::Start}, nullptr, true},
    {Screen::Menu, {HostKey::D}, nullptr, false, openDaily},
    {Screen::Options, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, "close"},
    {Screen::Options, {HostKey::D}, "name"},
    {Screen::Credits, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, "close"},
    {Screen::Round, {HostKey::Escape, HostKey::Start}, kFrameButton},
    {Screen::Pause, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, "resume"},
    {Screen::GameOver, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, "exit"},
    {Screen::GameOver, {HostKey::N}, nullptr, true},
    // The result's PLAY is drawn as the daily board's button, its way to the menu as an exit.
    {Screen::DailyResult, {HostKey::Escape}, "exit"},
    {Screen::DailyResult, {HostKey::Enter, HostKey::Space, HostKey::D, HostKey::Start}, "daily"},
    {Screen::NameEntry, {HostKey::Enter, HostKey::Start}, "ok"},
    {Screen::NameEntry, {HostKey::Escape}, kFrameButton},
};

// Where the meaning taps on the screen shown now, if anywhere.
std::optional<Point> tapOf(const Meaning& meaning) {
    if (meaning.newGame) {
        return newGameStep();
    }
    return meaning.target != nullptr ? GameView::tap(meaning.target) : std::nullopt;
}

const Meaning* meaningOf(const HostKey key) {
    const Screen screen = GameView::top();
    for (const Meaning& meaning : kMeanings) {
        if (meaning.screen != screen) {
            continue;
        }
        for (const HostKey listed : meaning.keys) {
            if (listed == key) {
                return &meaning;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool parseHostKey(const std::string& name, HostKey& key) {
    struct Name {
        const char* word;
        HostKey key;
    };
    for (const Name known :
         {Name{"escape", HostKey::Escape}, Name{"enter", HostKey::Enter}, Name{"space", HostKey::Space},
          Name{"n", HostKey::N}, Name{"d", HostKey::D}, Name{"up", HostKey::Up}, Name{"down", HostKey::Down},
          Name{"left", HostKey::Left}, Name{"right", HostKey::Right}, Name{"start", HostKey::Start}}) {
        if (name == known.word) {
            key = known.key;
            return true;
        }
    }
    return false;
}

std::optional<std::pair<float, float>> KeyControl::target(const HostKey key) {
    const Meaning* const meaning = meaningOf(key);
    return meaning == nullptr ? std::nullopt : tapOf(*meaning);
}

void KeyControl::press(const HostKey key) {
    lift();
    if (BoardCursor::handles(key)) {
        newGameFrames_ = 0;
        if (const std::optional<Point> point = cursor_.press(key)) {
            tap(*point);
        }
        return;
    }
    const Meaning* const meaning = meaningOf(key);
    if (meaning == nullptr) {
        return;
    }
    // Any other key the player presses on the way ends the walk: the player has taken over.
    newGameFrames_ = 0;
    if (meaning->act != nullptr) {
        meaning->act();
        return;
    }
    if (const std::optional<Point> point = tapOf(*meaning)) {
        tap(*point);
        if (meaning->newGame && !isPlay()) {
            newGameFrames_ = kNewGameFrames;
        }
    }
}

void KeyControl::beforeFrame() {
    if (held_) {
        lift();
        return;
    }
    if (newGameFrames_ == 0) {
        return;
    }
    --newGameFrames_;
    if (GameView::top() == Screen::OnTheWay) {
        return;
    }
    const std::optional<Point> point = newGameStep();
    // PLAY is the last step; on any screen that is not on the way the player went elsewhere.
    if (!point || isPlay()) {
        newGameFrames_ = 0;
    }
    if (point) {
        tap(*point);
    }
}

void KeyControl::tap(const std::pair<float, float>& at) {
    held_ = at;
    touch(engine::TouchPhase::Began, at);
}

void KeyControl::lift() {
    if (held_) {
        touch(engine::TouchPhase::Ended, *held_);
        held_.reset();
    }
}
