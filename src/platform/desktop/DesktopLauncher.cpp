// The Java launcher's way into the desktop host (java/launcher/.../DesktopMain): the VM has loaded this
// library, so JNI_OnLoad has stored the VM, and the desktop host, with the same frame loop (HostLoop) as
// the other hosts, runs on the launcher's thread.
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/JniUtil.h"

// The desktop host's main(), built into this library under another name.
int quarvelHostMain(int argc, char** argv);

extern "C" JNIEXPORT jint JNICALL Java_com_tavor_quarvel_DesktopMain_runHost(JNIEnv* env, jclass,
                                                                             jobjectArray arguments) {
    if (JniUtil::javaVM == nullptr) {
        std::fprintf(stderr, "quarvel-java: the library was not loaded by a Java VM\n");
        return 1;
    }
    std::printf("quarvel-java: running inside the Java VM\n");
    std::vector<std::string> words = {"quarvel"};
    const jsize count = arguments ? env->GetArrayLength(arguments) : 0;
    for (jsize i = 0; i < count; ++i) {
        const auto word = static_cast<jstring>(env->GetObjectArrayElement(arguments, i));
        words.push_back(JniUtil::jstring2string(word));
        env->DeleteLocalRef(word);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int status = quarvelHostMain(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
