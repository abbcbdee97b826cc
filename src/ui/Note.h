// The daily note screen: today's joke from NoteDB, wrapped to three quarters of the screen width and
// centred, over the frame, with a close button that leads to the menu and a button to the daily board. The
// boot opens it once a day.
#pragma once

#include <string>
#include <vector>

#include "graphics/WString.h"
#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;

class Note : public LayerBase, public OuiListener, public WidgetScreen {
public:
    static constexpr int TYPE = 41;
    // Distance between the baselines of two lines of the note.
    static constexpr int LINE_H = 24;

    Note() = default;
    ~Note() override;

    // Chooses today's note (which saves the note record) and wraps it.
    void init() override;
    void close() override {}
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase* source) override;

    // The text cut into words, each space and each line feed a token of its own; empty words are harmless.
    std::vector<WString> clipString(const std::string& source);
    // The text's lines, each narrower than `width`: a token that reaches the limit starts a new line, a word
    // wider than a whole line starts one of its own and is broken between its characters to fit; "\n" ends
    // a line. The lines are the text's own bytes.
    std::vector<std::string> frameString(int width, const std::string& source);
    // In the catalogue's font, the one the renderer draws text with; 0 before the font is loaded.
    int getWStringWidth(const WString& word);

    // Empty before init.
    const WidgetSet& widgetSet() const override { return widgets; }
    const std::string& getText() const { return text; }
    const std::vector<std::string>& getLines() const { return lines; }

private:
    WidgetSet widgets;
    OuiButton* closeButton = nullptr;
    OuiButton* dailyButton = nullptr;
    std::string text;
    std::vector<std::string> lines;
};
