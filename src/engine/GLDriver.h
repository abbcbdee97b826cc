// Sanitizer builds only: keeps Mesa's driver module loaded for the whole process. LeakSanitizer names a
// leak's library only while it is mapped, and Mesa unloads the driver at eglTerminate, so its own leaks
// could not be told from ours. Elsewhere it does nothing. Both backends call it before opening GL.
#pragma once

namespace engine {

void keepGLDriverLoaded();

}  // namespace engine
