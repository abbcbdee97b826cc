// The native library's entry points as the platform's Java side calls them: the library is loaded, then the
// GL surface is created. The desktop host calls them in that order, with no Java VM.
#pragma once

#include <jni.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// The surface exists, `width` × `height` pixels: launches the game once.
JNIEXPORT void JNICALL Java_com_tavor_quarvel_GameRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                      jint height);
}
