/*
 * Keeps one process-wide pointer, null until the setter runs; each call replaces it.
 */
#include "engine/JavaSupport.h"

namespace engine {

namespace {

void*& storedVM() {
    static void* vm = nullptr;
    return vm;
}

}  // namespace

void JavaSupport::setJavaVM(void* vm) {
    storedVM() = vm;
}

void* JavaSupport::javaVM() {
    return storedVM();
}

}  // namespace engine
