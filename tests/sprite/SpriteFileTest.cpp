// The sprite file read without a GL context: what a well-formed file becomes, and every way a damaged one
// is refused (null, a log line naming the directory, nothing left behind). Objects are counted through
// FObject::getLiveCount, so a leak shows even in a build without a leak checker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SpriteTestKit.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "sprite/BoxCollide.h"
#include "sprite/FFrame.h"
#include "sprite/FFrameData.h"
#include "sprite/FFrameItem.h"
#include "sprite/FFrameItemData.h"
#include "sprite/FItem.h"
#include "sprite/FObject.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FPixel.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"

using namespace spritetest;

namespace {

// Runs the callback on a fresh stream and copies out exactly getSize() bytes. The result ends
// right after the last field written, which lets a case stop a file in the middle of a section.
Bytes bytesOf(const std::function<void(OutputStream&)>& fill) {
    OutputStream out;
    fill(out);
    Bytes bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(reinterpret_cast<char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    return bytes;
}

// One timeline item "m" (id 1) and one image item "i" (id 2).
void twoItems(OutputStream& out) {
    // The item section is a count, then for each item a one-byte kind, the id and the name. Kind 2
    // makes a timeline and kind 0 an image.
    out.writeInt(2);
    out.writeChar(2);
    out.writeInt(1);
    out.writeUTF("m");
    out.writeChar(0);
    out.writeInt(2);
    out.writeUTF("i");
}

// A timeline record for item 1 with one frame, whose frame-item count follows.
void oneFrameOfItem1(OutputStream& out) {
    // Three ones with different meanings: the number of timeline records, the id of the item, and
    // its number of frames. The caller has to write the frame item count next.
    out.writeInt(1);
    out.writeInt(1);
    out.writeInt(1);
}

// The folder must end with a slash, because the file name is simply appended. The returned pointer
// owns the soul and is null when the load was refused, so callers check it before use.
std::unique_ptr<FSpriteSoul> loadSoul(const std::string& dir, const Sprite& sprite) {
    EXPECT_TRUE(SpriteWriter::writeFile(dir + "data.ofd", sprite));
    return std::unique_ptr<FSpriteSoul>(FOpenSprite::load(dir.c_str()));
}

// A timeline chain: item k (k = 1 .. levels) places item k + 1 `fanOut` times; the last places image 1000.
Sprite chain(const int levels, const int fanOut) {
    // One draw of item 1 reaches the image fanOut to the power of levels times: chain(6, 4) gives
    // 4^6 = 4096. The first argument therefore sets the nesting depth and the second the breadth.
    Sprite sprite;
    sprite.items.push_back({0, 1000, "img"});
    for (int k = 1; k <= levels; ++k) {
        sprite.items.push_back({2, k, "t" + std::to_string(k)});
        // With levels = 2, item 1 places item 2 and item 2 places image 1000. The number of levels
        // has to stay below 1000, or a timeline would take the id of the image.
        const int placed = k == levels ? 1000 : k + 1;
        sprite.timelines.push_back(
            {k, {frameOf(std::vector<Placement>(static_cast<size_t>(fanOut), place(placed)))}});
    }
    return sprite;
}

}  // namespace

// Gives the fields of one placement values that differ from one another where possible, so that
// two fields read in the wrong order show up as a wrong value.
TEST(FOpenSprite, ReadsEveryFieldOfAPlacementAndPolygon) {
    const std::string dir = scratchDir("sprite-scratch");
    Placement p = place(2, 12.5f, -7.25f);
    p.blend = 9;
    p.alpha = 80;
    p.red = 150;
    p.green = 0;
    p.blue = 255;
    p.deltaAlpha = 1;
    p.deltaRed = 2;
    p.deltaGreen = 3;
    // 200 is above 127: a reader that took it for a signed byte would return -56 instead.
    p.deltaBlue = 200;
    p.rotation = 33.5f;
    p.scaleX = -2.0f;
    p.scaleY = 0.5f;
    SpriteWriter::Frame frame = frameOf({p});
    frame.polygons.push_back({7, {{0, 0}, {10, 0}, {10, 10}}});
    // The placement names an item that comes later in the item list: section 1 is read whole first.
    const Sprite sprite{{{2, 1, "m"}, {0, 2, "i"}}, {{1, {frame}}}, {}};
    const std::unique_ptr<FSpriteSoul> soul = loadSoul(dir, sprite);
    ASSERT_TRUE(soul);

    FItem* const m = soul->getItem("m");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getFrameList().size(), 1u);
    const FFrame* const f = m->getFrameList()[0];
    ASSERT_EQ(f->getFrameItems().size(), 1u);
    // The same pointer is expected, not an equal item: a placement refers to the item in the
    // soul's own list.
    EXPECT_EQ(f->getFrameItems()[0]->getItem(), soul->getItem("i"));
    const FFrameItemData* const d = f->getFrameItems()[0]->getData();
    EXPECT_FLOAT_EQ(d->getDX(), 12.5f);
    EXPECT_FLOAT_EQ(d->getDY(), -7.25f);
    EXPECT_EQ(d->getBlend(), 9);
    // Alpha and the colours are stored as percentages and read back as factors, so 80 becomes 0.8.
    // Values above 100 are kept rather than cut off: 150 gives 1.5 and 255 gives 2.55.
    EXPECT_FLOAT_EQ(d->getAlpha(), 0.8f);
    EXPECT_FLOAT_EQ(d->getRed(), 1.5f);
    EXPECT_FLOAT_EQ(d->getGreen(), 0.0f);
    EXPECT_FLOAT_EQ(d->getBlue(), 2.55f);
    EXPECT_EQ(d->getDeltaAlpha(), 1);
    EXPECT_EQ(d->getDeltaRed(), 2);
    EXPECT_EQ(d->getDeltaGreen(), 3);
    EXPECT_EQ(d->getDeltaBlue(), 200);
    EXPECT_FLOAT_EQ(d->getRotateZ(), 33.5f);
    EXPECT_FLOAT_EQ(d->getScaledX(), -2.0f);
    EXPECT_FLOAT_EQ(d->getScaledY(), 0.5f);
    const std::vector<CollideBase*> polygons = f->getFrameData()->getBox()->getCollideList();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0]->dataID, 7);
}

// The first record has three frames and the second two. Appending would leave five and overwriting
// by index would leave three, so a count of two proves that the old list is gone.
TEST(FOpenSprite, SecondTimelineRecordReplacesTheFrameList) {
    const std::string dir = scratchDir("sprite-scratch");
    const Sprite sprite{{{2, 1, "m"}, {0, 2, "i"}},
                        {{1, {frameOf({place(2, 1)}), frameOf({place(2, 2)}), frameOf({place(2, 3)})}},
                         {1, {frameOf({place(2, 40)}), frameOf({})}}},
                        {}};
    const std::unique_ptr<FSpriteSoul> soul = loadSoul(dir, sprite);
    ASSERT_TRUE(soul);
    const std::vector<FFrame*>& frames = soul->getItem("m")->getFrameList();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0]->getFrameItems().size(), 1u);
    // An offset of 40 occurs only in the second record, so frame 0 really comes from there.
    EXPECT_FLOAT_EQ(frames[0]->getFrameItems()[0]->getData()->getDX(), 40.0f);
    EXPECT_TRUE(frames[1]->getFrameItems().empty());
}

TEST(FOpenSprite, EmptyFrameIsValidAndNeverHits) {
    const std::string dir = scratchDir("sprite-scratch");
    const Sprite sprite{{{2, 1, "m"}}, {{1, {frameOf({})}}}, {}};
    ASSERT_TRUE(SpriteWriter::writeFile(dir + "data.ofd", sprite));
    // The sprite takes the raw soul and deletes it along with its last reference. Going through
    // loadSoul would give the soul a second owner.
    FSprite sp(FOpenSprite::load(dir.c_str()));
    ASSERT_NE(sp.getSpriteSoul(), nullptr);
    sp.setMotion("m");
    // Frame 0 is also the last frame here, so the motion is over before nextFrame has been called.
    EXPECT_TRUE(sp.isOver());
    BoxCollide probe(0, 0);
    EXPECT_EQ(sp.isCollision(&probe), 0);
}

TEST(FOpenSprite, UnknownKindsAreSkippedAndImageRecordsAttachOrNot) {
    const std::string dir = scratchDir("sprite-scratch");
    // Kinds 7 and 200 stand before and after the known ones. The reader has to step over their ids
    // and names to find the next item, and three of the five items remain.
    const Sprite sprite{{{7, 5, "odd"}, {2, 1, "m"}, {0, 2, "a"}, {0, 3, "b"}, {200, 6, "odder"}},
                        {{1, {frameOf({place(2), place(3)})}}},
                        {{2, false, "a.png"}, {3, true, "b.png"}}};
    const std::unique_ptr<FSpriteSoul> soul = loadSoul(dir, sprite);
    ASSERT_TRUE(soul);
    EXPECT_EQ(soul->getItemList().size(), 3u);
    EXPECT_EQ(soul->getItem("odd"), nullptr);
    EXPECT_EQ(soul->getItem("odder"), nullptr);
    // The image file is missing: the cell is there with its source, its texture has nothing to draw.
    ASSERT_NE(soul->getItem("a")->getPixel(), nullptr);
    EXPECT_EQ(soul->getItem("a")->getPixel()->getSource(), "a.png");
    // The flag in the record of item 3 says that it has no image, so the name "b.png" beside it is
    // not used.
    EXPECT_EQ(soul->getItem("b")->getPixel(), nullptr);
}

TEST(FOpenSprite, TwoFilesReadOneAfterTheOtherShareNoItems) {
    const std::string dirA = scratchDir("sprite-scratch") + "a/";
    // The path goes into a/ and out again, which makes b a sibling folder.
    const std::string dirB = dirA + "../b/";
    std::filesystem::create_directories(dirA);
    std::filesystem::create_directories(dirB);
    const std::unique_ptr<FSpriteSoul> a = loadSoul(dirA, {{{2, 1, "first"}}, {}, {}});
    // These lists are static and outlast a single load. Entries left in them would let the next
    // file find items that belong to this one.
    EXPECT_TRUE(FOpenSprite::itemList.empty());
    EXPECT_TRUE(FOpenSprite::recoverList.empty());
    const std::unique_ptr<FSpriteSoul> b = loadSoul(dirB, {{{2, 2, "second"}}, {}, {}});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->getItemList().size(), 1u);
    EXPECT_EQ(b->getItem("first"), nullptr);
    EXPECT_EQ(a->getItem("second"), nullptr);
    // A timeline naming the other file's item is an item that is not there.
    LogCapture log;
    // Id 1 exists only in the first folder's file. If it were still known from that load, this
    // record would find an item and the file would be accepted.
    EXPECT_TRUE(SpriteWriter::writeFile(dirB + "data.ofd", {{{2, 2, "second"}}, {{1, {}}}, {}}));
    EXPECT_EQ(FOpenSprite::load(dirB.c_str()), nullptr);
}

// Each case pairs a damaged file with a piece of the log line expected for it, so a file refused
// for some other reason fails the test too.
TEST(FOpenSprite, MalformedFilesGiveNoSpriteAndLeaveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Placement notANumber = place(2);
    notANumber.dx = nan;
    SpriteWriter::Frame farCorner = frameOf({});
    // 1e9 is a finite number, so a check for NaN alone would let this corner through.
    farCorner.polygons.push_back({1, {{0, 0}, {1e9f, 0}, {0, 5}}});

    struct Case {
        const char* name;
        std::function<Bytes()> file;  // nullptr: no data.ofd at all
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, "missing"},
        {"empty", [] { return Bytes(); }, "missing"},
        {"timeline of no item",
         [] {
             // The record for item 9 has no frames at all, and the unknown id must still be
             // refused.
             return SpriteWriter::write({{{2, 1, "m"}}, {{9, {}}}, {}});
         },
         "item 9"},
        {"placement of no item",
         [] {
             return SpriteWriter::write({{{2, 1, "m"}}, {{1, {frameOf({place(9)})}}}, {}});
         },
         "item 9"},
        {"image of no item",
         [] {
             return SpriteWriter::write({{{0, 1, "i"}}, {}, {{9, false, "x.png"}}});
         },
         "item 9"},
        {"image of no item even with no image",
         [] {
             // The id is checked even when the record says that there is no image to attach.
             return SpriteWriter::write({{{0, 1, "i"}}, {}, {{9, true, "x.png"}}});
         },
         "item 9"},
        {"placement of a skipped kind",
         [] {
             // Item 2 is listed in the file, but its kind 5 is skipped. For a placement it is then
             // the same as an id that was never there.
             return SpriteWriter::write({{{2, 1, "m"}, {5, 2, "odd"}}, {{1, {frameOf({place(2)})}}}, {}});
         },
         "item 2"},
        {"item count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 o.writeInt(0x7fffffff);
                 twoItems(o);
             });
         },
         "item count"},
        {"negative item count", [] { return bytesOf([](OutputStream& o) { o.writeInt(-1); }); },
         "item count"},
        {"timeline count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 // At four bytes an int, 2^30 records of at least two ints each come to 2^33
                 // bytes. A size worked out in 32 bits would wrap to 0 and seem to fit.
                 o.writeInt(1 << 30);
             });
         },
         "timeline count"},
        {"frame count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 o.writeInt(1);
                 o.writeInt(1);
                 // A frame holds at least its two counts, 8 bytes, so 2^28 frames need 2^31 bytes,
                 // one more than a signed 32-bit int can hold.
                 o.writeInt(1 << 28);
             });
         },
         "frame count"},
        {"frame item count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 oneFrameOfItem1(o);
                 o.writeInt(1 << 26);
                 o.writeInt(0);
             });
         },
         "frame item count"},
        {"polygon count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 oneFrameOfItem1(o);
                 o.writeInt(0);
                 o.writeInt(1 << 26);
             });
         },
         "polygon count"},
        {"point count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 oneFrameOfItem1(o);
                 // No frame items, then one polygon with id 3, whose point count is the damaged
                 // field.
                 o.writeInt(0);
                 o.writeInt(1);
                 o.writeInt(3);
                 o.writeInt(1 << 26);
             });
         },
         "point count"},
        {"image count past the end",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 o.writeInt(0);
                 o.writeInt(1 << 26);
             });
         },
         "image count"},
        {"no image section",
         [] {
             return bytesOf([](OutputStream& o) {
                 twoItems(o);
                 // The file ends after the timeline count. A file without images still has to say
                 // so with an image count of 0.
                 o.writeInt(0);
             });
         },
         "image count"},
        {"key longer than the file",
         [] {
             return bytesOf([](OutputStream& o) {
                 o.writeInt(1);
                 o.writeChar(2);
                 o.writeInt(1);
                 // Stands where writeUTF would put the length of the name. It promises 300 bytes
                 // while just two ints follow. The log names the item by its index 0, not by its
                 // id 1.
                 o.writeShort(300);
                 o.writeInt(0);
                 o.writeInt(0);
             });
         },
         "inside item 0"},
        {"timeline placing itself",
         [] {
             return SpriteWriter::write({{{2, 1, "m"}}, {{1, {frameOf({place(1)})}}}, {}});
         },
         "places itself"},
        {"cycle through three timelines",
         [] {
             // The cycle runs 1 to 2 to 3 and back to 1. It passes through an item of kind 1 and
             // through the second frame of item 2, so a search that looked only at first frames or
             // only at kind 2 would miss it.
             return SpriteWriter::write({{{0, 9, "i"}, {2, 1, "a"}, {1, 2, "b"}, {2, 3, "c"}},
                                         {{1, {frameOf({place(9), place(2)})}},
                                          {2, {frameOf({place(9)}), frameOf({place(3)})}},
                                          {3, {frameOf({place(1)})}}},
                                         {}});
         },
         "places itself"},
        {"placement that is not a number",
         [notANumber] {
             return SpriteWriter::write({{{2, 1, "m"}, {0, 2, "i"}}, {{1, {frameOf({notANumber})}}}, {}});
         },
         "not a number"},
        {"polygon corner out of range",
         [farCorner] {
             return SpriteWriter::write({{{2, 1, "m"}}, {{1, {farCorner}}}, {}});
         },
         "out of range"},
        {"nesting too deep", [] { return SpriteWriter::write(chain(FOpenSprite::MAX_DEPTH + 2, 1)); },
         "deeper"},
        // 4^8 = 65536 placements in one draw.
        {"a draw of too many placements", [] { return SpriteWriter::write(chain(8, 4)); }, "placements"},
    };

    // The count is compared with this starting value rather than with zero, so objects alive
    // before the test do not matter.
    const int before = FObject::getLiveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case becomes its folder name. The case without a file thus cannot pick
        // up a data.ofd written by another one.
        const std::string dir = scratchDir("sprite-scratch") + std::to_string(&c - cases.data()) + "/";
        std::filesystem::create_directories(dir);
        // An empty std::function tests false, and then no file is written.
        if (c.file) {
            writeBytes(dir + "data.ofd", c.file());
        }
        // A new capture for each case, so that a line logged for an earlier file cannot satisfy
        // this one.
        LogCapture log;
        EXPECT_EQ(FOpenSprite::load(dir.c_str()), nullptr);
        EXPECT_TRUE(log.contains(dir)) << log.all();
        EXPECT_TRUE(log.contains(c.logged)) << log.all();
        // Items and frames built before the damage was found must have been deleted again.
        EXPECT_EQ(FObject::getLiveCount(), before);
        EXPECT_TRUE(FOpenSprite::itemList.empty());
        EXPECT_TRUE(FOpenSprite::recoverList.empty());
    }
    // The chains just inside the limits are fine.
    for (const Sprite& fine : {chain(FOpenSprite::MAX_DEPTH - 1, 1), chain(6, 4)}) {
        const std::string dir = scratchDir("sprite-scratch");
        // The temporary pointer deletes the soul at the end of this statement, so the live count
        // can be back at its start after the loop.
        EXPECT_TRUE(loadSoul(dir, fine));
    }
    EXPECT_EQ(FObject::getLiveCount(), before);
}

TEST(FOpenSprite, EveryCutOfAGoodFileIsRefused) {
    SpriteWriter::Frame frame = frameOf({place(2, 3, 4), place(3)});
    frame.polygons.push_back({1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const Sprite sprite{{{2, 1, "m"}, {0, 2, "i"}, {1, 3, "g"}},
                        {{1, {frame, frameOf({})}}, {3, {frameOf({place(2)})}}},
                        {{2, false, "i.png"}, {3, true, ""}}};
    const Bytes good = SpriteWriter::write(sprite);
    const int before = FObject::getLiveCount();
    LogCapture log;
    // Stops one byte short of the whole file. Each shorter length has to be refused, down to the
    // one that lacks just the last byte.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        InputStream in;
        in.open(reinterpret_cast<const char*>(good.data()), static_cast<int>(cut));
        EXPECT_EQ(FOpenSprite::read(in, "cut/", false), nullptr) << cut;
        EXPECT_EQ(FObject::getLiveCount(), before) << cut;
    }
    // The uncut file has to load. Without this check, a reader that refused everything would pass
    // the loop above.
    InputStream in;
    in.open(reinterpret_cast<const char*>(good.data()), static_cast<int>(good.size()));
    const std::unique_ptr<FSpriteSoul> soul(FOpenSprite::read(in, "whole/", false));
    ASSERT_TRUE(soul);
    // Shows that a loaded soul does raise the counter, which gives the equal counts in the loop
    // their meaning.
    EXPECT_GT(FObject::getLiveCount(), before);
}

TEST(FSprite, NullSoulDrawsNothingNeverHitsAndIsOver) {
    const int before = FObject::getLiveCount();
    {
        // The inner block destroys the sprite before the live count is compared.
        FSprite sprite(nullptr);
        sprite.setMotion("anything");
        EXPECT_TRUE(sprite.isOver());
        EXPECT_EQ(sprite.nextFrame(), 0);
        BoxCollide probe(0, 0);
        EXPECT_EQ(sprite.isCollision(&probe), 0);
        EXPECT_EQ(sprite.getSpriteSoul(), nullptr);
        // No renderer was set up: a draw that reached GL would crash here.
        sprite.draw();
    }
    EXPECT_EQ(FObject::getLiveCount(), before);
}
