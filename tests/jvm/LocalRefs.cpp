/*
 * Keeps a running count, per thread, of the JNI local references that code outside the VM's own
 * libraries makes and deletes. install() saves the VM's function table in `original` and puts
 * wrappers into the live one. Each wrapper passes its call on through `original`, then looks at
 * its own return address to decide whether the caller counts, and adjusts the last entry of
 * `frames`. Pushing and popping local frames grows and shrinks that vector, and held() sums it for
 * the calling thread.
 */
#include "jvm/LocalRefs.h"

#include <dlfcn.h>
#include <jvmti.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace jvmkit {

namespace {

// Filled from the VM's table before any wrapper goes live. The wrappers must call through this
// copy: going through `env` would lead back into them and count twice.
JNINativeInterface_ original{};
// The VM's home folder: calls from its own libraries (libjvm, libjava, …) are the VM's business.
std::string vmHome;

// One count per local frame of this thread, the innermost last.
thread_local std::vector<long> frames{0};

bool fromCountedCode(void* const returnAddress) {
    // A call site's library never changes, and dladdr costs more than the call it looks at.
    thread_local std::unordered_map<void*, bool> known;
    const auto found = known.find(returnAddress);
    if (found != known.end()) {
        return found->second;
    }
    Dl_info info{};
    const bool counted = dladdr(returnAddress, &info) == 0 || info.dli_fname == nullptr ||
                         std::string(info.dli_fname).rfind(vmHome, 0) != 0;
    known.emplace(returnAddress, counted);
    return counted;
}

// A null result holds no reference, so a failed call, a null field or a null array element leaves
// the count alone.
jobject made(jobject ref, void* const caller) {
    if (ref != nullptr && fromCountedCode(caller)) {
        ++frames.back();
    }
    return ref;
}

// A macro, because the address must be read in the wrapper itself: inside a helper function it
// would point back into this program, and calls by the VM's libraries would be counted.
#define CALLER __builtin_return_address(0)

jclass JNICALL findClass(JNIEnv* env, const char* name) {
    return static_cast<jclass>(made(original.FindClass(env, name), CALLER));
}
jclass JNICALL getObjectClass(JNIEnv* env, jobject object) {
    return static_cast<jclass>(made(original.GetObjectClass(env, object), CALLER));
}
jobject JNICALL newLocalRef(JNIEnv* env, jobject ref) {
    return made(original.NewLocalRef(env, ref), CALLER);
}
jstring JNICALL newString(JNIEnv* env, const jchar* chars, jsize length) {
    return static_cast<jstring>(made(original.NewString(env, chars, length), CALLER));
}
jstring JNICALL newStringUTF(JNIEnv* env, const char* chars) {
    return static_cast<jstring>(made(original.NewStringUTF(env, chars), CALLER));
}
jobject JNICALL getObjectField(JNIEnv* env, jobject object, jfieldID field) {
    return made(original.GetObjectField(env, object, field), CALLER);
}
jobject JNICALL getStaticObjectField(JNIEnv* env, jclass type, jfieldID field) {
    return made(original.GetStaticObjectField(env, type, field), CALLER);
}
// JNI hands out a new local reference each time a pending exception is asked for, so every such
// call adds one; with nothing pending the result is null.
jthrowable JNICALL exceptionOccurred(JNIEnv* env) {
    return static_cast<jthrowable>(made(original.ExceptionOccurred(env), CALLER));
}
jobject JNICALL newObjectV(JNIEnv* env, jclass type, jmethodID method, va_list args) {
    return made(original.NewObjectV(env, type, method, args), CALLER);
}
jobject JNICALL newObjectA(JNIEnv* env, jclass type, jmethodID method, const jvalue* args) {
    return made(original.NewObjectA(env, type, method, args), CALLER);
}
// Variable arguments cannot be passed on to another `...` function, so this form goes to the
// va_list one. It does so through `original`, which keeps newObjectV from counting the same object
// again.
jobject JNICALL newObject(JNIEnv* env, jclass type, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    jobject const result = original.NewObjectV(env, type, method, args);
    va_end(args);
    return made(result, CALLER);
}
jobject JNICALL callObjectMethodV(JNIEnv* env, jobject object, jmethodID method, va_list args) {
    return made(original.CallObjectMethodV(env, object, method, args), CALLER);
}
jobject JNICALL callObjectMethodA(JNIEnv* env, jobject object, jmethodID method, const jvalue* args) {
    return made(original.CallObjectMethodA(env, object, method, args), CALLER);
}
jobject JNICALL callObjectMethod(JNIEnv* env, jobject object, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    jobject const result = original.CallObjectMethodV(env, object, method, args);
    va_end(args);
    return made(result, CALLER);
}
jobject JNICALL callStaticObjectMethodV(JNIEnv* env, jclass type, jmethodID method, va_list args) {
    return made(original.CallStaticObjectMethodV(env, type, method, args), CALLER);
}
jobject JNICALL callStaticObjectMethodA(JNIEnv* env, jclass type, jmethodID method, const jvalue* args) {
    return made(original.CallStaticObjectMethodA(env, type, method, args), CALLER);
}
jobject JNICALL callStaticObjectMethod(JNIEnv* env, jclass type, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    jobject const result = original.CallStaticObjectMethodV(env, type, method, args);
    va_end(args);
    return made(result, CALLER);
}
jobjectArray JNICALL newObjectArray(JNIEnv* env, jsize length, jclass type, jobject initial) {
    return static_cast<jobjectArray>(made(original.NewObjectArray(env, length, type, initial), CALLER));
}
jobject JNICALL getObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
    return made(original.GetObjectArrayElement(env, array, index), CALLER);
}
// Takes one off the innermost frame's count, whichever frame the reference was made in.
void JNICALL deleteLocalRef(JNIEnv* env, jobject ref) {
    if (ref != nullptr && fromCountedCode(CALLER)) {
        --frames.back();
    }
    original.DeleteLocalRef(env, ref);
}
jint JNICALL pushLocalFrame(JNIEnv* env, jint capacity) {
    const jint status = original.PushLocalFrame(env, capacity);
    // A failed push creates no frame in the VM, so no entry may be added for a later pop to
    // remove.
    if (status == JNI_OK && fromCountedCode(CALLER)) {
        frames.push_back(0);
    }
    return status;
}
jobject JNICALL popLocalFrame(JNIEnv* env, jobject result) {
    void* const caller = CALLER;
    // The first entry stands for the thread's base frame and is never popped, so `frames.back()`
    // stays valid.
    const bool counted = fromCountedCode(caller) && frames.size() > 1;
    if (counted) {
        frames.pop_back();
    }
    jobject const outer = original.PopLocalFrame(env, result);
    // The surviving reference belongs to the enclosing frame, so it is counted after the pop. With
    // counts {2, 3}, popping with a non-null result leaves {3}.
    return counted ? made(outer, caller) : outer;
}

#undef CALLER

}  // namespace

// Only the first call does any work; later ones return its result, failure included, whatever `vm`
// they pass.
bool LocalRefs::install(JavaVM* const vm) {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [vm] {
        jvmtiEnv* jvmti = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK || jvmti == nullptr) {
            return;
        }
        jniNativeInterface* table = nullptr;
        if (jvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE || table == nullptr) {
            return;
        }
        // Must come before the entries below are replaced, or the wrappers would call themselves.
        original = *table;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(original.FindClass), &info) != 0 && info.dli_fname != nullptr) {
            // HOME/lib/server/libjvm.so
            std::string path = info.dli_fname;
            // Strips three parts: /opt/jdk/lib/server/libjvm.so becomes /opt/jdk. The slash added
            // afterwards keeps a neighbour such as /opt/jdk-extra from matching.
            for (int up = 0; up < 3 && path.find('/') != std::string::npos; ++up) {
                path.erase(path.rfind('/'));
            }
            vmHome = path + "/";
        }
        table->FindClass = findClass;
        table->GetObjectClass = getObjectClass;
        table->NewLocalRef = newLocalRef;
        table->NewString = newString;
        table->NewStringUTF = newStringUTF;
        table->GetObjectField = getObjectField;
        table->GetStaticObjectField = getStaticObjectField;
        table->ExceptionOccurred = exceptionOccurred;
        table->NewObject = newObject;
        table->NewObjectV = newObjectV;
        table->NewObjectA = newObjectA;
        table->CallObjectMethod = callObjectMethod;
        table->CallObjectMethodV = callObjectMethodV;
        table->CallObjectMethodA = callObjectMethodA;
        table->CallStaticObjectMethod = callStaticObjectMethod;
        table->CallStaticObjectMethodV = callStaticObjectMethodV;
        table->CallStaticObjectMethodA = callStaticObjectMethodA;
        table->NewObjectArray = newObjectArray;
        table->GetObjectArrayElement = getObjectArrayElement;
        table->DeleteLocalRef = deleteLocalRef;
        table->PushLocalFrame = pushLocalFrame;
        table->PopLocalFrame = popLocalFrame;
        // `table` is a copy that JVMTI allocated, so the edits take effect only here; the VM
        // copies it in turn, and it can then be freed.
        installed = jvmti->SetJNIFunctionTable(table) == JVMTI_ERROR_NONE;
        jvmti->Deallocate(reinterpret_cast<unsigned char*>(table));
    });
    return installed;
}

long LocalRefs::held() {
    // Starts from the number of pushed frames, leaving out the base one: counts of {2, 0, 1} give
    // 2 + 3 = 5.
    long sum = static_cast<long>(frames.size()) - 1;
    for (const long count : frames) {
        sum += count;
    }
    return sum;
}

}  // namespace jvmkit
