// The native library's entry points as the platform's Java side calls them: the library is loaded, then the
// GL surface is created; the Java bridge calls back through the two call-back entries. The desktop host
// calls the first two in that order, with no Java VM unless it runs inside one.
#pragma once

#include <jni.h>

#include <memory>

namespace engine {
class Application;
}

// Makes the application the surface-created entry launches. The game sits above this folder, so the one who
// loads the library (the host, a test) hands it in before the surface exists.
using ApplicationFactory = std::unique_ptr<engine::Application> (*)();
void setApplicationFactory(ApplicationFactory factory);

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// The surface exists, `width` × `height` pixels: launches the game once.
JNIEXPORT void JNICALL Java_com_tavor_quarvel_GameRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                      jint height);

// The Java bridge's call-back with one record, on whatever Java thread makes it: the registered service's
// answer as a new com/tavor/jniutil/JNI_DATA.
JNIEXPORT jobject JNICALL Java_com_tavor_jniutil_JniManage_callback(
    JNIEnv* env, jclass type, jint dataType, jint cmd, jboolean bool1, jboolean bool2, jboolean bool3,
    jboolean bool4, jboolean bool5, jint int1, jint int2, jint int3, jint int4, jint int5, jstring str1,
    jstring str2, jstring str3, jstring str4, jstring str5);

// Only says that it was reached.
JNIEXPORT void JNICALL Java_com_tavor_marnwick_jniutil_JniUtil_callbackJni(JNIEnv* env, jclass type);
}
