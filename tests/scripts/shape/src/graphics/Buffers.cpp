// Fixture of the shape check: what counts as a function-local static buffer in the renderer.
#include <string>
#include <vector>

namespace {

// Static storage outside a function is no function-local buffer.
std::vector<float> vertices;

// A process-wide object made on first use, handed out: not scratch memory.
std::vector<int>& everyName() {
    static std::vector<int> all;
    return all;
}

}  // namespace

int draw(int count) {
    static std::vector<float> scratch;  // a buffer
    static float corners[8] = {};       // a buffer
    static std::string label;           // a buffer
    static constexpr int kSides = 4;
    static constexpr float kUnit[4] = {0, 0, 1, 1};
    static const std::vector<int> kOrder = {0, 1, 2};
    static const char* const kNames[] = {"a", "b"};
    static int calls = 0;
    static_assert(kSides == 4, "four sides");
    const auto later = [] {
        static std::vector<int> held;  // a buffer, in a lambda of the function
        return held.size();
    };
    scratch.resize(static_cast<size_t>(count));
    corners[0] = kUnit[0];
    label = kNames[0];
    return ++calls + kOrder[0] + static_cast<int>(later() + vertices.size() + everyName().size());
}
