// The process-wide stack of top-level layers and the design resolution of the screen.
// The host layer drives it once per frame and per touch; screens change only through its operations.
#pragma once

#include <vector>

class LayerBase;

class Scene {
public:
    Scene() = delete;

    static void init(int w, int h);
    static float checkIphone4(float w, float h);
    static float checkIphone6(float w, float h);
    static int getScreenType();

    static void setLayer(LayerBase* layer);
    static void addLayer(LayerBase* layer);
    static void removeLayer(LayerBase* layer);
    static void removeLayer(int type);
    static LayerBase* getLayer(int type);
    static void firstLayer(LayerBase* layer);
    static void setPause(bool pause);
    static void clearLayer();

    static void updata(int arg);
    static void draw();
    static void touchDown(float x, float y);
    static void touchMove(float x, float y);
    static void touchUp(float x, float y);

    // Deletes every layer at once, dead or not, without close(), and restores the design and the freeze
    // to their launch values; for tests and a fresh launch in the same process. Never call it from a walk.
    static void reset();

    static int SCREEN_W;
    static int SCREEN_H;
    // 1: the 640 x 960 design, 2: the 640 x 1136 design.
    static int screenType;
    // Index 0 is the bottom. The stack owns these layers.
    static std::vector<LayerBase*> layerList;
    // Set while a transition plays: nothing is updated or removed, drawing goes on.
    static bool isPause;
};
