#include "engine/GLDriver.h"

#include <dlfcn.h>

namespace engine {

void keepGLDriverLoaded() {
#ifdef QUARVEL_KEEP_GL_DRIVER
    // Never closed: the handle keeps the module mapped, and with it the names of its frames.
    static void* const driver = dlopen(QUARVEL_KEEP_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
    (void)driver;
#endif
}

}  // namespace engine
