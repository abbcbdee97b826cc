// Fixture of the shape check: static buffers outside the renderer are not its business.
#include <vector>

int count() {
    static std::vector<int> seen;
    return static_cast<int>(seen.size());
}
