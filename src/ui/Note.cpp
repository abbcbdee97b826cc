#include "ui/Note.h"

#include "data/NoteDB.h"
#include "game/GameControl.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "ui/Plate.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

constexpr int kCloseDx = 250;
constexpr int kCloseDy = -300;
// The daily board's button stands opposite the close button, clear of the frame's pause button.
constexpr int kDailyDx = -200;
// The text block is centred this far above the screen's centre, clear of the close button.
constexpr int kTextDy = 50;
constexpr int kSpace = ' ';
constexpr int kLineFeed = '\n';

WString token(const int code) {
    WString one;
    one.append(code);
    return one;
}

}  // namespace

Note::~Note() = default;

void Note::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    closeButton =
        widgets.addButton("close", this, static_cast<int>(x) + kCloseDx, static_cast<int>(y) + kCloseDy);
    dailyButton =
        widgets.addButton("daily", this, static_cast<int>(x) + kDailyDx, static_cast<int>(y) + kCloseDy);
    addBackChild(new Box);
    // The card is centred on the text block, which every note of up to 20 lines keeps inside it.
    addBackChild(new Plate(SpriteList::getMenuTexture("note_card"), static_cast<int>(x),
                           static_cast<int>(y) + kTextDy + LINE_H / 2));
    text = NoteDB::checkText();
    lines = frameString(Scene::SCREEN_W * 3 / 4, text);
}

void Note::draw() {
    if (closeButton == nullptr) {
        return;
    }
    Plate::setInk();
    const int n = static_cast<int>(lines.size());
    const int cx = static_cast<int>(x);
    int lineY = static_cast<int>(y + kTextDy) + n * LINE_H / 2;
    for (const std::string& line : lines) {
        GraphicsGL::drawString(line, cx, lineY, GraphicsGL::CENTER);
        lineY -= LINE_H;
    }
    widgets.draw();
}

void Note::updata(int) {
    widgets.updata();
}

void Note::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Note::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void Note::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void Note::callBack(OuiBase* const source) {
    if (source == closeButton) {
        GameControl::OnLed();
        ScreenFlow::get().toMenu();
    } else if (source == dailyButton) {
        GameControl::OnLed();
        ScreenFlow::get().toDaily();
    }
}

std::vector<WString> Note::clipString(const std::string& source) {
    const WString codes(source);
    std::vector<WString> tokens;
    WString word;
    for (int i = 0; i < codes.size(); ++i) {
        const int c = codes.charAt(i);
        if (c == kSpace || c == kLineFeed) {
            // The word is pushed even when empty, so two spaces in a row give an empty token
            // between them. It adds neither width nor text to a line.
            tokens.push_back(word);
            tokens.push_back(token(c));
            word.clear();
        } else {
            word.append(c);
        }
    }
    tokens.push_back(word);
    return tokens;
}

std::vector<std::string> Note::frameString(const int width, const std::string& source) {
    std::vector<std::string> result;
    std::string line;
    int lineWidth = 0;
    const auto endLine = [&result, &line, &lineWidth] {
        result.push_back(line);
        line.clear();
        lineWidth = 0;
    };
    for (const WString& t : clipString(source)) {
        const bool lineFeed = t.size() == 1 && t.charAt(0) == kLineFeed;
        const bool space = t.size() == 1 && t.charAt(0) == kSpace;
        // A line feed is never drawn, so it takes no room: measured, the font's stand-in for a code it
        // lacks would push a full line over the limit and add a stray empty line before the break.
        const int w = lineFeed ? 0 : getWStringWidth(t);
        if (!lineFeed && !space && w >= width) {
            // A word no line can hold starts a line of its own and is broken between its characters, each
            // line taking as many as fit, where standing alone it would run past the card's edges.
            if (!line.empty()) {
                endLine();
            }
            for (int i = 0; i < t.size(); ++i) {
                const WString one = token(t.charAt(i));
                const int cw = getWStringWidth(one);
                if (!line.empty() && lineWidth + cw >= width) {
                    endLine();
                }
                line += one.getSaveStr();
                lineWidth += cw;
            }
            continue;
        }
        lineWidth += w;
        if (lineWidth >= width) {
            endLine();
            lineWidth = w;
        }
        if (lineFeed) {
            endLine();
        } else {
            line += t.getSaveStr();
        }
    }
    result.push_back(line);
    return result;
}

int Note::getWStringWidth(const WString& word) {
    if (SpriteList::font1 == nullptr) {
        return 0;
    }
    int width = 0;
    for (int i = 0; i < word.size(); ++i) {
        // A code's width does not depend on its neighbours, which is why frameString() may add up
        // the widths of separate tokens.
        width += SpriteList::font1->getCharW(word.charAt(i));
    }
    return width;
}
