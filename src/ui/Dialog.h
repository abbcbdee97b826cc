// The credits: one line naming the studio, and a close button. The options dialog adds it on top of the
// stack, without a transition, once its sound switch has been flipped often enough.
#pragma once

#include <string>

#include "hud/OuiListener.h"
#include "scene/LayerBase.h"

class OuiButton;

class Dialog : public LayerBase, public OuiListener {
public:
    Dialog() = default;
    ~Dialog() override;

    // Positions the dialog, adds the frame and builds the close button; until then it draws nothing and
    // hears no touch.
    void init() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    void callBack(OuiBase* source) override;

    static std::string creditLine();
    // For the desktop host's keys, which tap it as a finger would.
    const OuiButton* getCloseButton() const { return closeButton; }

private:
    OuiButton* closeButton = nullptr;
};
