/*
 * Stamps the caller's record even when no listener is set.
 */
#include "platform/JniBase.h"

#include "platform/JNI.h"

JNI_DATA JniBase::call(JNI_DATA& data) {
    data.type = getType();
    if (listener == nullptr) {
        return JNI_DATA();
    }
    return listener->call(data);
}
