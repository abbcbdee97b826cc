/*
 * Counts live sprite objects, up on construction and down on destruction.
 */
#include "sprite/FObject.h"

int FObject::liveCount = 0;

FObject::FObject() {
    ++liveCount;
}

FObject::~FObject() {
    --liveCount;
}
