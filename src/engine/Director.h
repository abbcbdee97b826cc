// The director runs one scene, one frame at a time: the host's loop calls drawFrame() once per frame, after
// its clear, and forwards touches with dispatchTouches(). While the animation is stopped (the app is in the
// background) frames draw nothing. It knows nothing of the renderer or the game above it.
#pragma once

#include <vector>

#include "engine/Types.h"

namespace engine {

class GLView;
class Stage;

class Director {
public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* view);
    // The view's visible size, or zero before a view is attached.
    Size getVisibleSize() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Retains the scene and releases the one it replaces.
    void runWithScene(Stage* scene);
    Stage* getRunningScene() const { return scene_; }

    // While animating: visits the running scene. Then drains the autorelease pool.
    void drawFrame();
    // Offers the touches to the touch-enabled layers of the running scene; nothing while stopped.
    void dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches);

    // Drops the scene and the view and restores the defaults: for tests that launch more than once.
    void reset();

private:
    GLView* view_ = nullptr;
    Stage* scene_ = nullptr;
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
};

}  // namespace engine
