/*
 * Turns the bytes of a sprite file into linked items, frames, placements and image cells, and
 * hands them over as one FSpriteSoul. The stages run in file order: items, then timelines with
 * their frames, then images, and a last walk checks how the placements nest. Objects are recorded
 * in the static recoverList as they are made, while itemList serves lookups by id. A stage reports
 * failure as a non-empty string, which stops the later stages and has everything recorded deleted.
 */
#include "sprite/FOpenSprite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "data/InputStream.h"
#include "engine/Log.h"
#include "graphics/TextureGL.h"
#include "graphics/Vec2.h"
#include "sprite/BoxCollide.h"
#include "sprite/FBitmap.h"
#include "sprite/FFrame.h"
#include "sprite/FFrameData.h"
#include "sprite/FFrameItem.h"
#include "sprite/FFrameItemData.h"
#include "sprite/FGraphic.h"
#include "sprite/FMovieClip.h"
#include "sprite/FPixel.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/PolygonCollide.h"

std::string FOpenSprite::path1;
std::vector<FItem*> FOpenSprite::itemList;
std::vector<FObject*> FOpenSprite::recoverList;

namespace {

constexpr const char* kTag = "FOpenSprite";

// The fewest bytes each record can take, to refuse a count that the rest of the file cannot hold
// before looping over it.
constexpr int kItemBytes = 1 + 4 + 2;
constexpr int kTimelineBytes = 4 + 4;
constexpr int kFrameBytes = 4 + 4;
// Item id 4, offsets 8, blend 1, four colour percentages 4, four deltas 4, rotation and two scales
// 12: 33 in all. It must change together with the fields read in readFrame.
constexpr int kFrameItemBytes = 33;
constexpr int kPolygonBytes = 4 + 4;
constexpr int kPointBytes = 4 + 4;
constexpr int kImageBytes = 4 + 1 + 2;

// An empty string when `count` records of at least `bytes` each can follow.
std::string checkCount(const InputStream& in, const int count, const int bytes, const char* what) {
    // A count read past the end means nothing, so this test comes before its value is used.
    if (in.isOverrun()) {
        return std::string("file ends before the ") + what + " count";
    }
    // Dividing the bytes left avoids the overflow that count times bytes could cause. With 100
    // bytes left and 33 per record, 3 passes and 4 is refused; 0 passes too. Since this is a
    // minimum size, records with strings still need their own overrun test.
    if (count < 0 || count > in.available() / bytes) {
        return std::string(what) + " count " + std::to_string(count) + " runs past the end of the file";
    }
    return std::string();
}

bool finite(const float v) {
    return std::isfinite(v);
}

}  // namespace

FSpriteSoul* FOpenSprite::load(const char* dir) {
    const std::string directory = dir != nullptr ? dir : "";
    InputStream in;
    in.open((directory + "data.ofd").c_str());
    // Returns before read, so a missing file leaves the working lists untouched.
    if (in.getSize() == 0) {
        engine::Log::write(kTag, "%s: no sprite: data.ofd is missing or empty", directory.c_str());
        return nullptr;
    }
    return read(in, directory, true);
}

FSpriteSoul* FOpenSprite::read(InputStream& in, const std::string& dir, const bool loadImages) {
    discard();
    path1 = dir;
    std::string error = readItems(in);
    if (error.empty()) {
        error = readTimelines(in);
    }
    if (error.empty()) {
        error = readImages(in, loadImages);
    }
    if (error.empty()) {
        error = checkPlacements();
    }
    if (!error.empty()) {
        engine::Log::write(kTag, "%s: no sprite: %s", dir.c_str(), error.c_str());
        discard();
        return nullptr;
    }
    // From here the soul holds the objects, so the lists are just cleared; calling discard instead
    // would delete what the soul points to.
    FSpriteSoul* const soul = new FSpriteSoul(itemList, recoverList);
    itemList.clear();
    recoverList.clear();
    return soul;
}

std::string FOpenSprite::readItems(InputStream& in) {
    const int count = in.readInt();
    std::string error = checkCount(in, count, kItemBytes, "item");
    for (int i = 0; error.empty() && i < count; ++i) {
        const int kind = in.readChar();
        const int id = in.readInt();
        const std::string key = in.readUTF();
        // Tested before anything is made, so a record cut short adds no item.
        if (in.isOverrun()) {
            return "file ends inside item " + std::to_string(i);
        }
        FItem* item = nullptr;
        if (kind == FBitmap::TYPE) {
            item = new FBitmap(id, key);
        } else if (kind == FGraphic::TYPE) {
            item = new FGraphic(id, key);
        } else if (kind == FMovieClip::TYPE) {
            item = new FMovieClip(id, key);
        }
        // Other kinds are read and skipped; nothing may refer to them.
        if (item != nullptr) {
            // The item goes into both lists, but deletion runs through recoverList alone, so it is
            // freed once.
            itemList.push_back(item);
            recoverList.push_back(item);
        }
    }
    return error;
}

std::string FOpenSprite::readTimelines(InputStream& in) {
    const int count = in.readInt();
    std::string error = checkCount(in, count, kTimelineBytes, "timeline");
    for (int i = 0; error.empty() && i < count; ++i) {
        const int id = in.readInt();
        const int frameCount = in.readInt();
        error = checkCount(in, frameCount, kFrameBytes, "frame");
        FItem* const item = findItem(id);
        if (error.empty() && item == nullptr) {
            error = "timeline " + std::to_string(i) + " names item " + std::to_string(id) +
                    ", which is not there";
        }
        std::vector<FFrame*> frames;
        for (int f = 0; error.empty() && f < frameCount; ++f) {
            error = readFrame(in, frames);
        }
        if (error.empty()) {
            // Set once all frames have been read. A second timeline for the same id replaces the
            // list; the earlier frames stay in recoverList and are still freed.
            item->setFrameList(frames);
        }
    }
    return error;
}

// Reads the placements, then the collision polygons, and appends one finished frame to `frames`.
// On an error nothing is appended, and the caller stops.
std::string FOpenSprite::readFrame(InputStream& in, std::vector<FFrame*>& frames) {
    const int itemCount = in.readInt();
    std::string error = checkCount(in, itemCount, kFrameItemBytes, "frame item");
    std::vector<FFrameItem*> placements;
    for (int i = 0; error.empty() && i < itemCount; ++i) {
        const int id = in.readInt();
        FFrameItemData* const data = new FFrameItemData();
        // Recorded before the fields are read, so the early returns below leave it for discard to
        // delete.
        recoverList.push_back(data);
        data->setDX(in.readFloat());
        data->setDY(in.readFloat());
        data->setBlend(in.readChar());
        // Colour values are stored as percentages: 50 becomes the multiplier 0.5.
        data->setAlpha(static_cast<float>(in.readChar()) / 100.0f);
        data->setRed(static_cast<float>(in.readChar()) / 100.0f);
        data->setGreen(static_cast<float>(in.readChar()) / 100.0f);
        data->setBlue(static_cast<float>(in.readChar()) / 100.0f);
        data->setDeltaAlpha(in.readChar());
        data->setDeltaRed(in.readChar());
        data->setDeltaGreen(in.readChar());
        data->setDeltaBlue(in.readChar());
        data->setRotateZ(in.readFloat());
        data->setScaledX(in.readFloat());
        data->setScaledY(in.readFloat());
        if (in.isOverrun()) {
            return "file ends inside a frame item";
        }
        if (!finite(data->getDX()) || !finite(data->getDY()) || !finite(data->getRotateZ()) ||
            !finite(data->getScaledX()) || !finite(data->getScaledY())) {
            return "frame item of item " + std::to_string(id) + " has a value that is not a number";
        }
        // All items were read before the first timeline, so a frame can place an item whose own
        // timeline comes later in the file.
        FItem* const item = findItem(id);
        if (item == nullptr) {
            return "a frame item places item " + std::to_string(id) + ", which is not there";
        }
        FFrameItem* const placement = new FFrameItem(item, data);
        recoverList.push_back(placement);
        placements.push_back(placement);
    }
    if (!error.empty()) {
        return error;
    }

    const int polygonCount = in.readInt();
    error = checkCount(in, polygonCount, kPolygonBytes, "polygon");
    std::vector<CollideBase*> polygons;
    for (int p = 0; error.empty() && p < polygonCount; ++p) {
        const int dataID = in.readInt();
        const int pointCount = in.readInt();
        // This also catches a file that ended inside the id or count just read. Once it passes,
        // the bytes of all the points are there, so the loop below needs no overrun test.
        error = checkCount(in, pointCount, kPointBytes, "point");
        std::vector<Vec2*> points;
        for (int k = 0; error.empty() && k < pointCount; ++k) {
            const float x = in.readFloat();
            const float y = in.readFloat();
            // Written as a negated "within range" because comparisons with NaN are false: NaN is
            // refused along with infinities, while exactly 10000 is accepted.
            if (!(std::fabs(x) <= MAX_COORDINATE && std::fabs(y) <= MAX_COORDINATE)) {
                error = "polygon " + std::to_string(dataID) + " has a corner out of range";
            } else {
                points.push_back(new Vec2(x, y));
            }
        }
        // The polygon owns its points even when it is dropped right away.
        polygons.push_back(new PolygonCollide(dataID, points));
    }
    // Built even after an error and before it is returned, so the polygons made so far can be
    // reached from an object in recoverList.
    BoxCollide* const box = new BoxCollide(polygons);
    FFrameData* const data = new FFrameData(box);
    recoverList.push_back(data);
    if (!error.empty()) {
        return error;
    }
    FFrame* const frame = new FFrame(placements, data);
    recoverList.push_back(frame);
    frames.push_back(frame);
    return std::string();
}

std::string FOpenSprite::readImages(InputStream& in, const bool loadImages) {
    const int count = in.readInt();
    std::string error = checkCount(in, count, kImageBytes, "image");
    for (int i = 0; error.empty() && i < count; ++i) {
        const int id = in.readInt();
        const bool noImage = in.readBool();
        const std::string source = in.readUTF();
        if (in.isOverrun()) {
            return "file ends inside image " + std::to_string(i);
        }
        FItem* const item = findItem(id);
        // The item must exist even for an entry marked as having no image.
        if (item == nullptr) {
            return "image " + std::to_string(i) + " is for item " + std::to_string(id) +
                   ", which is not there";
        }
        if (noImage) {
            continue;
        }
        FPixel* const pixel = new FPixel();
        recoverList.push_back(pixel);
        pixel->setSource(source);
        if (loadImages) {
            // Exported as PNG, shipped as OPD: the last three characters become "opd".
            const std::string stem = source.size() >= 3 ? source.substr(0, source.size() - 3) : std::string();
            // With directory "s/", the source "a.png" gives "s/a.opd". A source shorter than three
            // characters gets an empty stem, which also keeps size() - 3 from wrapping.
            pixel->setTexture(new TextureGL((path1 + stem + "opd").c_str()));
        }
        item->setPixel(pixel);
    }
    return error;
}

// Walks the placements depth first from each item, refusing cycles, deep nesting and oversized
// draws. It needs the frame lists set by readTimelines.
std::string FOpenSprite::checkPlacements() {
    // Per item: 0 not seen, 1 on the walk, 2 done; for the done ones the deepest nesting below and the
    // most placements one draw of it can reach.
    struct Walk {
        int state = 0;
        int depth = 0;
        // A double, because the sum is compared with the limit only after a whole item is added
        // up: 140000 placements of an item that reaches 16384 come to about 2.3 billion, more than
        // an int holds.
        double placements = 0.0;
    };
    std::unordered_map<const FItem*, Walk> walks;
    std::string error;

    // Recursion is bounded by MAX_DEPTH: a walk deeper than that stops with an error.
    struct Walker {
        std::unordered_map<const FItem*, Walk>& walks;
        std::string& error;

        void visit(FItem* item, const int level) {
            Walk& walk = walks[item];
            // A finished item is not walked again, so an item placed many times costs one walk,
            // not one per path to it.
            if (walk.state == 2 || !error.empty()) {
                return;
            }
            if (walk.state == 1) {
                error = "item " + std::to_string(item->getID()) + " places itself";
                return;
            }
            // Images draw their cell only, whatever frames a file gave them.
            const bool timeline = item->getType() == FGraphic::TYPE || item->getType() == FMovieClip::TYPE;
            if (!timeline) {
                walk.state = 2;
                return;
            }
            if (level > FOpenSprite::MAX_DEPTH) {
                error = "placements nest deeper than " + std::to_string(FOpenSprite::MAX_DEPTH) + " levels";
                return;
            }
            // Marked before going down, so meeting state 1 again means a cycle: if A places B and
            // B places A, the walk goes A, B, A and stops there.
            walk.state = 1;
            int depth = 0;
            double most = 0.0;
            for (const FFrame* const frame : item->getFrameList()) {
                double sum = 0.0;
                for (const FFrameItem* const placement : frame->getFrameItems()) {
                    visit(placement->getItem(), level + 1);
                    if (!error.empty()) {
                        return;
                    }
                    const Walk& below = walks[placement->getItem()];
                    depth = std::max(depth, below.depth + 1);
                    // Each placement counts itself and all below it: two images and a timeline
                    // whose largest frame reaches 3 make 1 + 1 + 4 = 6.
                    sum += 1.0 + below.placements;
                }
                // One frame of an item is drawn at a time, so the largest frame counts, not the
                // total.
                most = std::max(most, sum);
            }
            // The level test above misses depth below items already finished. If one was done with
            // depth 20, a chain of 13 timelines above it makes 33 and is refused here, though this
            // walk got no further than level 13.
            if (depth > FOpenSprite::MAX_DEPTH) {
                error = "placements nest deeper than " + std::to_string(FOpenSprite::MAX_DEPTH) + " levels";
                return;
            }
            if (most > FOpenSprite::MAX_PLACEMENTS) {
                error = "item " + std::to_string(item->getID()) + " draws more than " +
                        std::to_string(FOpenSprite::MAX_PLACEMENTS) + " placements";
                return;
            }
            Walk& done = walks[item];
            done.state = 2;
            done.depth = depth;
            done.placements = most;
        }
    };
    Walker walker{walks, error};
    // Every item serves as a starting point, since some may not be placed by any other.
    for (FItem* const item : itemList) {
        walker.visit(item, 0);
        if (!error.empty()) {
            break;
        }
    }
    return error;
}

// When two items share an id, the first one in the file is found.
FItem* FOpenSprite::findItem(const int id) {
    for (FItem* const item : itemList) {
        if (item->getID() == id) {
            return item;
        }
    }
    return nullptr;
}

// Deletes through the virtual destructor of FObject. The pointers in itemList are dangling after
// the loop, so that list must be cleared as well.
void FOpenSprite::discard() {
    for (FObject* const object : recoverList) {
        delete object;
    }
    recoverList.clear();
    itemList.clear();
}
