// The credits: one line naming the studio, a line with the beginning of the digest of the player's account
// id (what the server keeps of it, and so what its operator finds the account by when the player asks for
// it to be removed), and a close button. The options dialog adds it on top of the stack, without a
// transition, once its sound switch has been flipped often enough.
#pragma once

#include <cstddef>
#include <string>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;

class Dialog : public LayerBase, public OuiListener, public WidgetScreen {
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
    // "account " and the first ACCOUNT_DIGITS hex digits of the SHA-256 digest of the account id; empty
    // while the game has no account, and then not drawn.
    static std::string accountLine();
    // Enough to tell one account from billions, short enough to read out in a support request.
    static constexpr size_t ACCOUNT_DIGITS = 16;
    // The account line's baseline and its plate's centre, below the credit line's.
    static constexpr int ACCOUNT_DY = -72;
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    WidgetSet widgets;
    OuiButton* closeButton = nullptr;
};
