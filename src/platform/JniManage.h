// The native end of the Java bridge: turns a record into one call of the Java bridge object's "call" and
// the answer back into a record, and hands call-backs from Java to its listener (the dispatcher JNI).
#pragma once

#include <jni.h>

#include <atomic>

#include "platform/JNI_DATA.h"
#include "platform/JniListener.h"

class JniManage {
public:
    static JniManage* getInstance();

    void setListener(JniListener* listener);
    JniListener* getListener() const;

    // The Java bridge object, looked up afresh on every call; null (logged) when the class is missing.
    jobject getJavaInstance();

    // The Java side's answer, or a default record when there is no Java side, the bridge object or its
    // method is missing, or the call returns null. Every local reference it makes is released. In the page,
    // the page's platform object answers instead (platform/web/WebBridge.h).
    JNI_DATA call(JNI_DATA& data);

    // A call-back from Java, on the calling Java thread: the listener's answer as a new Java record, or
    // null when even that cannot be built.
    jobject callback(JNIEnv* env, JNI_DATA& data);

    static constexpr const char* JAVA_CLASS = "com/tavor/jniutil/JniManage";
    static constexpr const char* JAVA_DATA_CLASS = "com/tavor/jniutil/JNI_DATA";

private:
    JniManage() = default;
    static JniManage* instance;

    // Set on the GL thread at start, read by call-backs on Java threads.
    std::atomic<JniListener*> listener{nullptr};
};
