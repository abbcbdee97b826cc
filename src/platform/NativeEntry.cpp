/*
 * Connects the Java side to the game: loading the library stores the VM, the surface entry
 * launches the application, and the call-back entry turns Java arguments into a JNI_DATA for
 * JniManage. setApplicationFactory must have been called before the surface entry, which otherwise
 * logs and launches nothing. The string conversion in the call-back relies on the VM stored by
 * JNI_OnLoad.
 */
#include "platform/NativeEntry.h"

#include <memory>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/JavaSupport.h"
#include "engine/Log.h"
#include "platform/JniManage.h"
#include "platform/JniUtil.h"

namespace {

ApplicationFactory applicationFactory = nullptr;

}  // namespace

void setApplicationFactory(const ApplicationFactory factory) {
    applicationFactory = factory;
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JavaSupport::setJavaVM(vm);
    JniUtil::setJavaVM(vm);
    // Tells the VM which JNI version the library needs; JniUtil::getEnv asks for the same one.
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_tavor_quarvel_GameRenderer_nativeInit(JNIEnv*, jobject, jint width,
                                                                      jint height) {
    // A surface re-created while the game runs keeps everything as it is.
    engine::GLView* view = engine::GLView::shared();
    // A director that already has a GL view means the game was launched, so a second call changes
    // nothing.
    if (!view || engine::Director::getInstance()->getOpenGLView()) {
        return;
    }
    if (applicationFactory == nullptr) {
        engine::Log::write("-jni", "no application to launch");
        return;
    }
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));

    // One application per process; only a test that reset the director launches a second time.
    static std::unique_ptr<engine::Application> application;
    // Being static, the pointer keeps the application alive after this call returns. On a second
    // launch the new application is built before the old one is destroyed.
    application = applicationFactory();
    application->run();
}

JNIEXPORT jobject JNICALL Java_com_tavor_jniutil_JniManage_callback(
    JNIEnv* env, jclass, const jint dataType, const jint cmd, const jboolean bool1, const jboolean bool2,
    const jboolean bool3, const jboolean bool4, const jboolean bool5, const jint int1, const jint int2,
    const jint int3, const jint int4, const jint int5, const jstring str1, const jstring str2,
    const jstring str3, const jstring str4, const jstring str5) {
    JNI_DATA data;
    data.type = dataType;
    data.cmd = cmd;
    data.bool1 = bool1 != JNI_FALSE;
    data.bool2 = bool2 != JNI_FALSE;
    data.bool3 = bool3 != JNI_FALSE;
    data.bool4 = bool4 != JNI_FALSE;
    data.bool5 = bool5 != JNI_FALSE;
    data.int1 = int1;
    data.int2 = int2;
    data.int3 = int3;
    data.int4 = int4;
    data.int5 = int5;
    // A null Java string arrives in the record as an empty one, so the two cannot be told apart
    // from here on.
    data.str1 = JniUtil::jstring2string(str1);
    data.str2 = JniUtil::jstring2string(str2);
    data.str3 = JniUtil::jstring2string(str3);
    data.str4 = JniUtil::jstring2string(str4);
    data.str5 = JniUtil::jstring2string(str5);
    return JniManage::getInstance()->callback(env, data);
}

JNIEXPORT void JNICALL Java_com_tavor_marnwick_jniutil_JniUtil_callbackJni(JNIEnv*, jclass) {
    engine::Log::info("-jni", "-jni Success Callback");
}
