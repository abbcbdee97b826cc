// Small value types shared by the engine's services.
#pragma once

namespace engine {

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

// One finger. Positions are design units with the origin at the bottom-left, y up.
struct Touch {
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

}  // namespace engine
