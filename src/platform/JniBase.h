// A service of the Java bridge (the ads, ...): it builds its own records, sends them through the
// dispatcher it was registered with, and answers the call-backs addressed to its type.
#pragma once

#include "platform/JNI_DATA.h"

class JNI;

class JniBase {
public:
    virtual ~JniBase() = default;

    virtual JNI_DATA callback(JNI_DATA& data) = 0;
    virtual int getType() = 0;

    // Stamps the record with this service's type and sends it; the Java side's answer, or a default record
    // when the service was never registered.
    JNI_DATA call(JNI_DATA& data);

    JNI* listener = nullptr;  // set by JNI::add, not owned
};
