/*
 * Passes a widget's notices to its single listener, which receives only the widget.
 */
#include "widgets/OuiBase.h"

#include "widgets/OuiListener.h"

int OuiBase::getType() {
    return 0;
}

void OuiBase::addListener(OuiListener* listener) {
    listener_ = listener;
}

void OuiBase::callListener() {
    if (listener_ != nullptr) {
        listener_->callBack(this);
    }
}
