// The Java VM the platform handed to the native library, kept for the engine's own Java calls. On the
// desktop there is none unless a host creates one; the value is opaque here so no engine file needs jni.h.
#pragma once

namespace engine {

class JavaSupport {
public:
    static void setJavaVM(void* vm);
    static void* javaVM();
};

}  // namespace engine
