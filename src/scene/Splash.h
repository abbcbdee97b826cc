// The first layer of the process: one black frame, after which it hands the stack to the boot loading
// screen. The host layer puts it on the stack at start.
#pragma once

#include "scene/LayerBase.h"

class Splash : public LayerBase {
public:
    void draw() override;
    // Replaces itself with the boot loading screen on its first update.
    void updata(int arg) override;
};
