// What receives the Java side's call-backs and answers them: the dispatcher JNI, registered with JniManage.
#pragma once

#include "platform/JNI_DATA.h"

class JniListener {
public:
    virtual ~JniListener() = default;
    // The answer goes back to Java as the call-back's result.
    virtual JNI_DATA callback(JNI_DATA& data) = 0;
};
