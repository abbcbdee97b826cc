// What the texture classes read of the renderer: whether the GL context is lost (their pictures then wait in
// memory until it is back) and the switches (whether pictures share atlas pages). GraphicsGL sets both; kept
// here, they let the textures depend on no part of the renderer they serve.
#pragma once

#include "graphics/RendererTuning.h"

struct RendererState {
    static inline bool contextLost = false;
    static inline RendererTuning tuning;
};
