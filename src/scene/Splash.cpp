#include "scene/Splash.h"

#include "graphics/GraphicsGL.h"
#include "scene/ScreenFlow.h"

void Splash::draw() {
    // Larger than either design, so nothing of the surface shows through.
    GraphicsGL::setColor(0, 0, 0, 255);
    GraphicsGL::fillRect(0, 0, 1000, 2000);
}

void Splash::updata(int) {
    ScreenFlow::get().toBoot();
}
