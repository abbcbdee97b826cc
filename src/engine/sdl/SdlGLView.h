// The windowed backend's view: the shared GL view over an SDL window, shown with a buffer swap.
#pragma once

#include "engine/GLView.h"

struct SDL_Window;

namespace engine {

class SdlGLView : public GLView {
public:
    // Not owned; the window outlives the view. The frame size starts at the window's real drawable size.
    explicit SdlGLView(SDL_Window* window);

    void swapBuffers() override;

private:
    SDL_Window* window_ = nullptr;
};

}  // namespace engine
