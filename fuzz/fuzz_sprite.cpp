// Reads hostile bytes as a sprite file ("data.ofd") without loading images, so no GL is needed. A refused
// file must leave no object behind and the reader's lists empty; an accepted one is walked through every
// motion, flipped and not, with isOver and point hit tests over several frames, which must end, and
// deleting its last sprite must free every object it made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/InputStream.h"
#include "engine/Log.h"
#include "sprite/BoxCollide.h"
#include "sprite/FObject.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nearly every input is refused and logged; writing those lines would cost more than reading.
    engine::Log::setSink([](const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (size_t{1} << 20)) {
        return 0;
    }
    const int before = FObject::getLiveCount();
    InputStream in;
    in.open(reinterpret_cast<const char*>(data), static_cast<int>(size));
    FSpriteSoul* const soul = FOpenSprite::read(in, "fuzz/", false);
    check(FOpenSprite::itemList.empty() && FOpenSprite::recoverList.empty());
    if (soul == nullptr) {
        check(FObject::getLiveCount() == before);
        return 0;
    }
    {
        FSprite sprite(soul);
        sprite.setX(320);
        sprite.setY(480);
        for (const std::string& motion : sprite.getMotionNames()) {
            sprite.setMotion(motion);
            for (int flip = 0; flip < 2; ++flip) {
                sprite.setFlip(flip);
                for (int frame = 0; frame < 4; ++frame) {
                    sprite.isOver();
                    BoxCollide probe(320 + 7 * frame, 480 - 5 * frame);
                    sprite.isCollision(&probe);
                    sprite.nextFrame();
                }
            }
        }
        check(soul->getReference() == 1);
    }
    check(FObject::getLiveCount() == before);
    return 0;
}
