// A count of the local references that the game's code and the tests hold on a thread, kept by wrapping the
// VM's JNI functions (JVMTI's SetJNIFunctionTable). The VM's own -Xcheck:jni warning about local reference
// capacity is gone from newer VMs, so the bridge's leak test counts for itself.
#pragma once

#include <jni.h>

namespace jvmkit {

class LocalRefs {
public:
    // Installs the wrappers on the first call (for every thread, for the rest of the run); false when the
    // VM offers no JVMTI environment.
    static bool install(JavaVM* vm);
    // Local references that this thread's calls from the game's library or the test program made and have
    // not deleted, in every frame; a frame pushed and not yet popped counts as one more.
    static long held();
};

}  // namespace jvmkit
