// Fixture of the shape check: src/app/ may ask a screen what it is.
struct Screen {
    virtual ~Screen() = default;
};
struct Round : Screen {};

bool isRound(Screen* screen) {
    return dynamic_cast<Round*>(screen) != nullptr;
}
