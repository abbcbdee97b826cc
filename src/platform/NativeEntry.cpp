#include "platform/NativeEntry.h"

#include <memory>

#include "app/GameApplication.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/JavaSupport.h"

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JavaSupport::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_tavor_quarvel_GameRenderer_nativeInit(JNIEnv*, jobject, jint width,
                                                                      jint height) {
    // A surface re-created while the game runs keeps everything as it is.
    engine::GLView* view = engine::GLView::shared();
    if (!view || engine::Director::getInstance()->getOpenGLView()) {
        return;
    }
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));

    // One application per process; only a test that reset the director launches a second time.
    static std::unique_ptr<GameApplication> application;
    application = std::make_unique<GameApplication>();
    application->run();
}
