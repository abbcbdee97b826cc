// A picture drawn centred behind a screen's own text: the card of the daily note and the plate of the
// credit line. The screens add it as a back child after their frame, so it lies on the frame's sky and
// under the text; the text on it is drawn in its ink.
#pragma once

#include "scene/LayerBase.h"

class TextureGL;

class Plate : public LayerBase {
public:
    // Dark navy, opaque: about 14:1 against the cream paper, where text needs 4.5:1. A translucent black
    // reads at 1.1-1.3:1 on the sky and still only 2.2:1 on the paper.
    static constexpr int INK_R = 30;
    static constexpr int INK_G = 26;
    static constexpr int INK_B = 74;

    // Not owned (the catalogue keeps it); a null picture draws nothing.
    Plate(TextureGL* picture, int centreX, int centreY);

    void draw() override;
    void updata(int) override {}

    // Sets the drawing colour for text on a plate.
    static void setInk();

private:
    TextureGL* picture = nullptr;
    int centreX = 0;
    int centreY = 0;
};
