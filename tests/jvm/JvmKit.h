// Shared by the tests that run in a real Java VM: the VM this program started, and a capture of what the
// VM (and anything else) writes to stdout and stderr while a piece of a test runs.
#pragma once

#include <jni.h>

#include <string>

namespace jvmkit {

// The VM started before the tests run, with the bridge's jars on its class path and -Xcheck:jni.
JavaVM* vm();
// The main thread's environment.
JNIEnv* env();

// Runs `body` with file descriptors 1 and 2 sent to a file; what was written, once both are restored.
template <typename Body>
std::string captureOutput(Body body);

std::string beginCapture();
std::string endCapture(const std::string& path);

template <typename Body>
std::string captureOutput(Body body) {
    const std::string path = beginCapture();
    body();
    return endCapture(path);
}

}  // namespace jvmkit
