/*
 * Lets the player type a name and takes it once UserDB accepts it. Edits arrive through textChange
 * and editReturn into text, the one copy that draw, typedName and submit read. The OK button and
 * the return key both end in submit, which stores the name, closes the keyboard and hands on to
 * ScreenFlow. Until init has made okButton, draw and touchUp do nothing.
 */
#include "ui/NameEntry.h"

#include "data/UserDB.h"
#include "engine/TextBox.h"
#include "game/GameControl.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "graphics/WString.h"
#include "net/CmdDaily.h"
#include "platform/KeyBoard.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "ui/Plate.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

// Offsets from the screen's centre. y grows upward, so a negative Dy lies below the centre.
constexpr int kOkDx = 200;
constexpr int kOkDy = -300;
constexpr int kCardDy = 40;
constexpr int kFieldDy = 120;
// The text starts this far into the field; the caret follows it.
constexpr int kTextDx = -195;
constexpr int kLineH = 26;
constexpr int kPromptDy = 232;
constexpr int kRuleDy = 54;
constexpr int kRefusalDy = -20;
constexpr int kAfterDy = -110;
// The caret shows for half of every second.
constexpr int kBlinkFrames = 30;
// The refusal in a dark red that reads on the paper as well as the ink does.
constexpr int kRefusalR = 150;
constexpr int kRefusalG = 16;
constexpr int kRefusalB = 32;

// lineY is where the first line goes; each further one stands kLineH lower. The two prompt lines,
// started at cy + 232, land at cy + 232 and cy + 206.
void drawLines(const std::initializer_list<const char*> lines, const int cx, int lineY) {
    for (const char* const line : lines) {
        GraphicsGL::drawString(line, cx, lineY, GraphicsGL::CENTER);
        lineY -= kLineH;
    }
}

}  // namespace

// Only stores what it is given and fixes the centre, which init reads to place the widgets. The
// keyboard stays untouched until init.
NameEntry::NameEntry(KeyBoard* const keyBoard, const Purpose purpose, const int day, const int score,
                     const bool counted)
    : keyBoard(keyBoard), purpose(purpose), day(day), score(score), counted(counted) {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
}

NameEntry::~NameEntry() = default;

void NameEntry::init() {
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    okButton = widgets.addButton("ok", this, cx + kOkDx, cy + kOkDy);
    field = SpriteList::getMenuTexture("name_field");
    addBackChild(new Box);
    addBackChild(new Plate(SpriteList::getMenuTexture("note_card"), cx, cy + kCardDy));
    // Loaded before the keyboard opens, so that the edit box and the drawn field start from the
    // same name.
    text = UserDB::getUserName();
    if (keyBoard != nullptr) {
        keyBoard->open(this, text);
    }
}

// After a taken name submit has already closed the keyboard, so this can be the second close in a
// row.
void NameEntry::close() {
    if (keyBoard != nullptr) {
        keyBoard->close();
    }
}

// Spaces inside the name stay. For "  Ann Lee " first is 2 and the last non-space is at 8, so 8 -
// 2 + 1 = 7 characters are kept. Text that is empty or all spaces returns early, because substr
// would throw on npos.
std::string NameEntry::typedName() const {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Length is counted in WString codes, not in bytes of text. With 30 codes the loop starts at 30 -
// 24 = 6 and keeps codes 6 to 29. Only the display is cut: submit still judges the whole text.
std::string NameEntry::shownText() const {
    const WString codes(text);
    if (codes.size() <= SHOWN_MAX) {
        return text;
    }
    WString tail;
    for (int i = codes.size() - SHOWN_MAX; i < codes.size(); ++i) {
        tail.append(codes.charAt(i));
    }
    return tail.getSaveStr();
}

void NameEntry::draw() {
    if (okButton == nullptr) {
        return;
    }
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    Plate::setInk();
    drawLines({"Your name on the daily board", "Every player sees it beside your score."}, cx,
              cy + kPromptDy);
    GraphicsGL::drawTexture(field, cx, cy + kFieldDy, GraphicsGL::CENTER);
    // A picture leaves the drawing colour white.
    Plate::setInk();
    const std::string shown = shownText();
    GraphicsGL::drawString(shown, cx + kTextDx, cy + kFieldDy, GraphicsGL::LEFT_CENTER);
    // Frames 0 to 29 divide to 0 and show the caret, 30 to 59 divide to 1 and hide it. Its place
    // is the sum of the widths of the shown characters, so it needs the font and is left out
    // without one.
    if ((frame / kBlinkFrames) % 2 == 0 && GraphicsGL::getFont() != nullptr) {
        int width = 0;
        const WString codes(shown);
        for (int i = 0; i < codes.size(); ++i) {
            width += GraphicsGL::getFont()->getCharW(codes.charAt(i));
        }
        GraphicsGL::drawString("|", cx + kTextDx + width, cy + kFieldDy, GraphicsGL::LEFT_CENTER);
    }
    drawLines({"3 to 16 letters and digits, with spaces,", "- _ and . between them."}, cx, cy + kRuleDy);
    // Ink is set again afterwards, or the line below the refusal would come out red too.
    if (refused) {
        GraphicsGL::setColor(kRefusalR, kRefusalG, kRefusalB, 255);
        drawLines({"The board cannot show that name."}, cx, cy + kRefusalDy);
        Plate::setInk();
    }
    if (purpose == Purpose::FirstEntry) {
        drawLines({"Your game of the day goes with it."}, cx, cy + kAfterDy);
    } else {
        drawLines({"The board shows it from now on."}, cx, cy + kAfterDy);
    }
    widgets.draw();
}

void NameEntry::updata(int) {
    // Counts updates, not draws, so the caret's blink follows the update rate.
    ++frame;
    widgets.updata();
}

void NameEntry::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void NameEntry::touchUp(const float px, const float py) {
    if (okButton == nullptr) {
        return;
    }
    widgets.touchUp(px, py);
    // A tap on the field brings the keyboard back when the system took it away.
    const int halfW = field != nullptr ? field->getWidth() / 2 : 0;
    // Without the field's picture both halves are 0, and the tap area shrinks to a single point.
    const int halfH = field != nullptr ? field->getHeight() / 2 : 0;
    const float fx = x;
    const float fy = y + static_cast<float>(kFieldDy);
    const bool onField = px >= fx - halfW && px <= fx + halfW && py >= fy - halfH && py <= fy + halfH;
    // Reopens only when the edit box has lost the focus, so a tap during editing changes nothing.
    // It passes text rather than the stored name, which keeps what has been typed so far.
    if (onField && keyBoard != nullptr && keyBoard->editBox != nullptr &&
        engine::TextBox::focused() != keyBoard->editBox) {
        keyBoard->open(this, text);
    }
}

void NameEntry::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void NameEntry::callBack(OuiBase* const source) {
    if (source == okButton) {
        GameControl::OnLed();
        submit();
    }
}

// Any edit withdraws the refusal; the red line returns only if submit refuses again.
void NameEntry::textChange(std::string& boxText, std::string&) {
    text = boxText;
    refused = false;
}

// The box's text must be copied first, since submit reads the name from text.
void NameEntry::editReturn(std::string& boxText) {
    text = boxText;
    submit();
}

bool NameEntry::submit() {
    // Once taken, the entry is on its way out: a second OK must not send the name again.
    if (taken) {
        return true;
    }
    const std::string name = typedName();
    // A refused name leaves the text and the keyboard as they are, so the player can correct it
    // and try again.
    if (!UserDB::isPlayerName(name)) {
        refused = true;
        return false;
    }
    // Set before the calls below, so that a submit arriving while they run returns at once. The
    // name is stored before the flow moves on, and only a rename is sent from here.
    taken = true;
    UserDB::saveUserName(name);
    if (purpose == Purpose::Rename) {
        CmdDaily::getInstance()->sendRename(name);
    }
    if (keyBoard != nullptr) {
        keyBoard->close();
    }
    ScreenFlow::get().nameEntered(this);
    return true;
}
