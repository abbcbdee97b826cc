/*
 * Answers the host's questions by reading the layer stack afresh on each call, keeping nothing
 * between calls. top() classes the last layer by its exact class, and the casts elsewhere rest on
 * that answer. targets() gathers tap points from the layer's widget set, the menu's page buttons
 * and the frame's box, and tap() searches that list by name. score() asks the current score event
 * instead of the stack.
 */
#include "app/GameView.h"

#include <typeindex>
#include <typeinfo>

#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "app/MainLoad.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/ScoreEvent.h"
#include "scene/AB.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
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
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

namespace {

using Screen = GameView::Screen;

// Screens by their own class, not by what they derive from: a layer that only borrows a screen's type id is
// none of these.
struct Kind {
    std::type_index type;
    Screen screen;
};

// A screen class without a row here comes out as Other, so targets() stays empty for it even if it
// has widgets.
const Kind kKinds[] = {
    {typeid(Note), Screen::Note},           {typeid(Menu), Screen::Menu},
    {typeid(Option), Screen::Options},      {typeid(Dialog), Screen::Credits},
    {typeid(Game), Screen::Round},          {typeid(Pause), Screen::Pause},
    {typeid(Over), Screen::GameOver},       {typeid(DailyResult), Screen::DailyResult},
    {typeid(NameEntry), Screen::NameEntry}, {typeid(AB), Screen::OnTheWay},
    {typeid(LoadMenu1), Screen::OnTheWay},  {typeid(LoadGame), Screen::OnTheWay},
    {typeid(MainLoad), Screen::OnTheWay},   {typeid(Splash), Screen::OnTheWay},
};

LayerBase* topLayer() {
    return Scene::layerList.empty() ? nullptr : Scene::layerList.back();
}

// Takes a reference because typeid then yields the layer's runtime class; a pointer would yield
// LayerBase* for every layer. The exact match is what makes the callers' static_casts valid:
// Screen::Menu can only mean a Menu.
Screen kindOf(LayerBase& layer) {
    const std::type_index type = typeid(layer);
    for (const Kind& kind : kKinds) {
        if (kind.type == type) {
            return kind.screen;
        }
    }
    return Screen::Other;
}

void addWidgets(const WidgetSet& set, std::vector<GameView::Target>& out) {
    for (const WidgetSet::Entry& entry : set.entries()) {
        out.push_back({entry.name, {static_cast<float>(entry.getX()), static_cast<float>(entry.getY())}});
    }
}

}  // namespace

GameView::Screen GameView::top() {
    LayerBase* const layer = topLayer();
    // A layer marked dead may still be last on the stack, so it is ruled out before its class is
    // looked at.
    if (layer == nullptr || layer->isDead()) {
        return Screen::OnTheWay;
    }
    const Screen screen = kindOf(*layer);
    if (screen == Screen::Round && static_cast<Game*>(layer)->getState() != Game::STATE_PLAYING) {
        return Screen::Other;
    }
    return screen;
}

std::vector<GameView::Target> GameView::targets() {
    std::vector<Target> found;
    const Screen screen = top();
    if (screen == Screen::OnTheWay || screen == Screen::Other) {
        return found;
    }
    // Cannot be null here: top() gives OnTheWay for an empty stack, and that has already returned.
    LayerBase* const layer = topLayer();
    // Every screen the view knows keeps its widgets in a set; the round has none of its own.
    if (const auto* const holder = dynamic_cast<const WidgetScreen*>(layer)) {
        addWidgets(holder->widgetSet(), found);
    }
    if (screen == Screen::Menu) {
        for (const GameButton* const button : static_cast<Menu*>(layer)->currentButtons()) {
            found.push_back({"game" + std::to_string(button->getID()), {button->getX(), button->getY()}});
        }
    }
    if (const Box* const frame = Box::of(layer)) {
        addWidgets(frame->widgetSet(), found);
    }
    return found;
}

std::optional<GameView::Point> GameView::tap(const std::string& name) {
    // The first match wins when two targets share a name, so a screen's own widget goes before a
    // frame button called the same.
    for (const Target& target : targets()) {
        if (target.name == name) {
            return target.at;
        }
    }
    return std::nullopt;
}

int GameView::menuPage() {
    return top() == Screen::Menu ? static_cast<Menu*>(topLayer())->getPage() : -1;
}

Board* GameView::playingBoard() {
    return top() == Screen::Round ? static_cast<Board*>(topLayer()->getChild(Board::TYPE)) : nullptr;
}

int GameView::level() {
    LayerBase* const layer = topLayer();
    // Asks kindOf() rather than top(), so the level stays known when the round is not in
    // STATE_PLAYING and top() says Other.
    return layer != nullptr && kindOf(*layer) == Screen::Round ? static_cast<Game*>(layer)->getStageID() : 0;
}

int GameView::score() {
    const ScoreEvent* const event = ScoreEvent::current();
    return event != nullptr ? event->getScore() : -1;
}
