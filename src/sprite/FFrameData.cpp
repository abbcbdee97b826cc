/*
 * Deletes the collision box along with the frame data; null is allowed.
 */
#include "sprite/FFrameData.h"

#include "sprite/BoxCollide.h"

FFrameData::FFrameData(BoxCollide* box) : box_(box) {}

FFrameData::~FFrameData() {
    delete box_;
}
