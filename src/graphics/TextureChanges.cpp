#include "graphics/TextureChanges.h"

// Constant-initialised: an announcement before the renderer's statics are built finds no listener, not
// an unset one.
TextureChanges::Listener TextureChanges::listener_ = nullptr;

bool TextureChanges::listen(const Listener listener) {
    listener_ = listener;
    return true;
}

void TextureChanges::announce(const bool seenByPending) {
    if (listener_ != nullptr) {
        listener_(seenByPending);
    }
}
