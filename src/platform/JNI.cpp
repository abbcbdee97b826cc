#include "platform/JNI.h"

#include <algorithm>

#include "platform/JniManage.h"

JNI* JNI::instance = nullptr;
std::vector<JniBase*> JNI::list;

JNI::JNI() {
    JniManage::getInstance()->setListener(this);
}

JNI* JNI::getInstance() {
    // A call-back may be the first to ask, on a Java thread: the creation happens once either way.
    static JNI* const created = (instance = new JNI);
    return created;
}

void JNI::add(JniBase* const service) {
    if (std::find(list.begin(), list.end(), service) == list.end()) {
        list.push_back(service);
    }
    service->listener = this;
}

JNI_DATA JNI::call(JNI_DATA& data) {
    return JniManage::getInstance()->call(data);
}

JNI_DATA JNI::callback(JNI_DATA& data) {
    for (JniBase* const service : list) {
        if (service->getType() == data.type) {
            return service->callback(data);
        }
    }
    return JNI_DATA();
}
