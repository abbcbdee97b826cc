// The browser's inflate: the page's fflate (from the npm registry, pinned by web/package-lock.json), so the
// browser build carries no C inflate of its own. The backend installs it behind engine::inflateZlib.
#pragma once

#include <cstddef>

#include "engine/Inflate.h"

namespace engine {

InflateResult webInflate(const unsigned char* in, size_t inSize, unsigned char* out, size_t capacity);

}  // namespace engine
