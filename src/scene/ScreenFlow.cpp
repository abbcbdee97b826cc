/*
 * Holds the one installed flow as a plain pointer; get() logs and aborts the process when there is
 * none.
 */
#include "scene/ScreenFlow.h"

#include <cstdlib>

#include "engine/Log.h"

ScreenFlow* ScreenFlow::installed = nullptr;

void ScreenFlow::install(ScreenFlow* const flow) {
    installed = flow;
}

ScreenFlow& ScreenFlow::get() {
    if (installed == nullptr) {
        engine::Log::write("scene", "the screen flow was asked for before it was installed");
        std::abort();
    }
    return *installed;
}
