#include "host/KeyControl.h"

#include <initializer_list>

#include "app/LoadMenu1.h"
#include "engine/Types.h"
#include "game/Game.h"
#include "host/HostFinger.h"
#include "scene/AB.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "ui/DailyResult.h"
#include "ui/Dialog.h"
#include "ui/GameButton.h"
#include "ui/Menu.h"
#include "ui/NameEntry.h"
#include "ui/Note.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

using hostfinger::at;
using hostfinger::touch;
using Point = std::pair<float, float>;

// A new game left alone this long (a transition that never ends) is given up rather than tapped later.
constexpr int kNewGameFrames = 30 * 60;

enum class Screen {
    None,
    Note,
    Menu,
    Options,
    Credits,
    Round,
    Pause,
    GameOver,
    DailyResult,
    NameEntry,
    OnTheWay
};

// What the player sees on top. A round is only one while it is played: during the bonus and the win or
// lose banner its frame button is not the keys' to press. Transitions and loading screens are on the way.
Screen screenOf(LayerBase* const top) {
    if (top == nullptr || top->isDead()) {
        return Screen::OnTheWay;
    }
    if (dynamic_cast<AB*>(top) != nullptr || dynamic_cast<LoadMenu1*>(top) != nullptr) {
        return Screen::OnTheWay;
    }
    if (dynamic_cast<Note*>(top) != nullptr) {
        return Screen::Note;
    }
    if (dynamic_cast<Menu*>(top) != nullptr) {
        return Screen::Menu;
    }
    if (dynamic_cast<Option*>(top) != nullptr) {
        return Screen::Options;
    }
    if (dynamic_cast<Dialog*>(top) != nullptr) {
        return Screen::Credits;
    }
    if (const auto* const round = dynamic_cast<Game*>(top)) {
        return round->getState() == Game::STATE_PLAYING ? Screen::Round : Screen::None;
    }
    if (dynamic_cast<Pause*>(top) != nullptr) {
        return Screen::Pause;
    }
    if (dynamic_cast<Over*>(top) != nullptr) {
        return Screen::GameOver;
    }
    if (dynamic_cast<DailyResult*>(top) != nullptr) {
        return Screen::DailyResult;
    }
    if (dynamic_cast<NameEntry*>(top) != nullptr) {
        return Screen::NameEntry;
    }
    return Screen::None;
}

LayerBase* topLayer() {
    return Scene::layerList.empty() ? nullptr : Scene::layerList.back();
}

// The orange button of the frame behind every screen.
std::optional<Point> frameButton(LayerBase* const top) {
    const auto* const frame = static_cast<Box*>(top->getChild(Box::TYPE));
    return frame == nullptr ? std::nullopt : at(frame->getPauseButton());
}

std::optional<Point> noteClose(LayerBase* const top) {
    return at(static_cast<Note*>(top)->getCloseButton());
}

std::optional<Point> noteDaily(LayerBase* const top) {
    return at(static_cast<Note*>(top)->getDailyButton());
}

std::optional<Point> dailyPlay(LayerBase* const top) {
    return at(static_cast<DailyResult*>(top)->getPlayButton());
}

std::optional<Point> dailyMenu(LayerBase* const top) {
    return at(static_cast<DailyResult*>(top)->getMenuButton());
}

std::optional<Point> nameOk(LayerBase* const top) {
    return at(static_cast<NameEntry*>(top)->getOkButton());
}

std::optional<Point> optionsName(LayerBase* const top) {
    return at(static_cast<Option*>(top)->getNameButton());
}

// No widget: the menu keeps its buttons as they are, so the key asks the flow.
void openDaily() {
    ScreenFlow::get().toDaily();
}

std::optional<Point> optionsClose(LayerBase* const top) {
    return at(static_cast<Option*>(top)->getCloseButton());
}

std::optional<Point> creditsClose(LayerBase* const top) {
    return at(static_cast<Dialog*>(top)->getCloseButton());
}

std::optional<Point> resume(LayerBase* const top) {
    return at(static_cast<Pause*>(top)->getResumeButton());
}

std::optional<Point> overExit(LayerBase* const top) {
    return at(static_cast<Over*>(top)->getExitButton());
}

// The next tap towards a new game on the game-over screen or the menu: back to the menu, leaf back to its
// first page, PLAY. Nothing where none of these is on show.
std::optional<Point> newGameStep(LayerBase* const top) {
    if (dynamic_cast<Over*>(top) != nullptr) {
        return overExit(top);
    }
    auto* const menu = dynamic_cast<Menu*>(top);
    if (menu == nullptr) {
        return std::nullopt;
    }
    if (menu->getPage() > 0) {
        return at(menu->getLeftArrow());
    }
    for (const GameButton* const button : menu->currentButtons()) {
        if (button->getID() == 1) {
            return std::make_pair(button->getX(), button->getY());
        }
    }
    return std::nullopt;
}

// Whether the next step towards a new game is PLAY itself, the last one.
bool isPlay(LayerBase* const top) {
    const auto* const menu = dynamic_cast<Menu*>(top);
    return menu != nullptr && menu->getPage() == 0;
}

struct Meaning {
    Screen screen;
    std::initializer_list<HostKey> keys;
    std::optional<Point> (*tap)(LayerBase*);
    bool newGame;  // the tap is the first step of a walk to PLAY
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
    {Screen::Note, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, noteClose, false},
    {Screen::Note, {HostKey::D}, noteDaily, false},
    {Screen::Menu, {HostKey::Escape}, frameButton, false},
    {Screen::Menu, {HostKey::Enter, HostKey::Space, HostKey::N, HostKey::Start}, newGameStep, true},
    {Screen::Menu, {HostKey::D}, nullptr, false, openDaily},
    {Screen::Options, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, optionsClose, false},
    {Screen::Options, {HostKey::D}, optionsName, false},
    {Screen::Credits, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, creditsClose, false},
    {Screen::Round, {HostKey::Escape, HostKey::Start}, frameButton, false},
    {Screen::Pause, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, resume, false},
    {Screen::GameOver, {HostKey::Escape, HostKey::Enter, HostKey::Space, HostKey::Start}, overExit, false},
    {Screen::GameOver, {HostKey::N}, newGameStep, true},
    {Screen::DailyResult, {HostKey::Escape}, dailyMenu, false},
    {Screen::DailyResult, {HostKey::Enter, HostKey::Space, HostKey::D, HostKey::Start}, dailyPlay, false},
    {Screen::NameEntry, {HostKey::Enter, HostKey::Start}, nameOk, false},
    {Screen::NameEntry, {HostKey::Escape}, frameButton, false},
};

const Meaning* meaningOf(const HostKey key, LayerBase* const top) {
    const Screen screen = screenOf(top);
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
    LayerBase* const top = topLayer();
    const Meaning* const meaning = meaningOf(key, top);
    return meaning == nullptr || meaning->tap == nullptr ? std::nullopt : meaning->tap(top);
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
    LayerBase* const top = topLayer();
    const Meaning* const meaning = meaningOf(key, top);
    if (meaning == nullptr) {
        return;
    }
    // Any other key the player presses on the way ends the walk: the player has taken over.
    newGameFrames_ = 0;
    if (meaning->act != nullptr) {
        meaning->act();
        return;
    }
    if (const std::optional<Point> point = meaning->tap(top)) {
        tap(*point);
        if (meaning->newGame && !isPlay(top)) {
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
    LayerBase* const top = topLayer();
    if (screenOf(top) == Screen::OnTheWay) {
        return;
    }
    const std::optional<Point> point = newGameStep(top);
    // PLAY is the last step; on any screen that is not on the way the player went elsewhere.
    if (!point || isPlay(top)) {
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
