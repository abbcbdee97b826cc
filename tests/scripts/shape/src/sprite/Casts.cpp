// Fixture of the shape check: a dynamic_cast outside src/app/ is found; one in a comment or a string is not.
#include <string>

struct Shape {
    virtual ~Shape() = default;
};
struct Polygon : Shape {};

// Asking with dynamic_cast<Polygon*> here would be a finding, but this is a comment.
const std::string kSaid = "dynamic_cast<Polygon*>";

bool isPolygon(Shape* shape) {
    /* nor in a block comment: dynamic_cast */
    return dynamic_cast<Polygon*>(shape) != nullptr;
}
