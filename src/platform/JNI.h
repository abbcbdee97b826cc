// The dispatcher of the Java bridge: services register with it at start, their records go out through
// JniManage, and each call-back from Java goes to the first service of the record's type.
#pragma once

#include <vector>

#include "platform/JniBase.h"
#include "platform/JniListener.h"

class JNI : public JniListener {
public:
    static JNI* getInstance();

    // Registers `service` (not owned) and makes this its listener. A service already registered stays
    // where it is, so a host started twice in one process does not list it twice.
    void add(JniBase* service);

    JNI_DATA call(JNI_DATA& data);
    // Runs on whatever Java thread calls back; the list is only read here, never changed after start.
    JNI_DATA callback(JNI_DATA& data) override;

    static std::vector<JniBase*> list;

private:
    JNI();
    static JNI* instance;
};
