// The name entry: the player types the name the daily board shows, into the text-entry layer, which it
// shows for as long as it is up (on a phone, the system's keyboard). The name is checked as the server
// checks it; a name it would refuse is not taken. Opened before the first daily game is sent, and from the
// options to change the name.
#pragma once

#include <string>

#include "platform/KeyBoardObserver.h"
#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class KeyBoard;
class OuiButton;
class TextureGL;

class NameEntry : public LayerBase, public OuiListener, public KeyBoardObserver, public WidgetScreen {
public:
    static constexpr int TYPE = 43;
    // The field shows at most this many characters of what is typed, the last ones.
    static constexpr int SHOWN_MAX = 24;

    enum class Purpose {
        FirstEntry,  // the day's game waits to be sent; the result follows
        Rename,      // from the options, and back to them
    };

    // `keyBoard` is the host's text-entry layer (not owned; null: nothing can be typed). The day, score
    // and count of the game just played go on to the result that follows a first entry.
    NameEntry(KeyBoard* keyBoard, Purpose purpose, int day = 0, int score = 0, bool counted = false);
    ~NameEntry() override;

    // Shows the text-entry layer with the name the player has, if any, and begins editing.
    void init() override;
    // Ends the edit and hides the text-entry layer again.
    void close() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase* source) override;

    void textChange(std::string& text, std::string& change) override;
    void editReturn(std::string& text) override;

    // Takes the name typed when the server could show it: stores it (a rename also goes to the server)
    // and lets the flow go on; otherwise says why not and goes on editing. True when taken.
    bool submit();

    // The name as typed, without spaces at either end, and whether it was refused the last time.
    std::string typedName() const;
    bool isRefused() const { return refused; }
    // What the field shows: the end of the text when it is longer than the field.
    std::string shownText() const;

    Purpose getPurpose() const { return purpose; }
    int getDay() const { return day; }
    int getScore() const { return score; }
    bool isCounted() const { return counted; }
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    WidgetSet widgets;
    KeyBoard* keyBoard = nullptr;
    Purpose purpose = Purpose::FirstEntry;
    int day = 0;
    int score = 0;
    bool counted = false;
    std::string text;
    bool refused = false;
    bool taken = false;
    int frame = 0;
    OuiButton* okButton = nullptr;
    TextureGL* field = nullptr;
};
