// Writes seed sprite files for fuzz_sprite with the game's sprite writer: every item kind, nested and
// shared timelines, colours, blends, turns and scales, polygons, image records with and without an image,
// a replaced frame list, an empty frame, and files damaged the ways the reader refuses (cut, an id that is
// not there, a count past the end, a cycle).
#include <string>
#include <vector>

#include "SeedFolder.h"
#include "sprite/SpriteWriter.h"

namespace {

using Sprite = SpriteWriter::Description;
using Placement = SpriteWriter::FrameItem;
using Bytes = std::vector<unsigned char>;

Placement place(const int id, const float dx, const float dy) {
    Placement p;
    p.itemId = id;
    p.dx = dx;
    p.dy = dy;
    return p;
}

SpriteWriter::Frame frame(const std::vector<Placement>& items,
                          const std::vector<SpriteWriter::Polygon>& polygons) {
    SpriteWriter::Frame f;
    f.items = items;
    f.polygons = polygons;
    return f;
}

const SpriteWriter::Polygon kSquare{1, {{0, 0}, {60, 0}, {60, 60}, {0, 60}}};

}  // namespace

int main(int argc, char** argv) {
    const SeedFolder folder(argc, argv);

    const Sprite block{
        {{2, 1, "stand"}, {0, 2, "b"}}, {{1, {frame({place(2, 0, 60)}, {kSquare})}}}, {{2, false, "b.png"}}};
    folder.write("block.ofd", SpriteWriter::write(block));

    Placement turned = place(3, 10, 20);
    turned.rotation = 30;
    turned.scaleX = 1.5f;
    turned.scaleY = 0.5f;
    turned.blend = 9;
    turned.alpha = 80;
    turned.red = 50;
    Placement mirrored = place(2, -5.5f, 2.9f);
    mirrored.rotation = -45;
    const Sprite nested{
        {{2, 1, "show"}, {1, 3, "inner"}, {2, 4, "up"}, {0, 2, "img"}, {0, 5, "img2"}, {9, 6, "odd"}},
        {{1, {frame({turned, place(4, 100, 0)}, {}), frame({place(3, 0, 0)}, {kSquare})}},
         {3, {frame({mirrored, place(5, 1, 1)}, {{2, {{-10, -10}, {10, -10}, {0, 10}}}}), frame({}, {})}},
         {4, {frame({place(2, 0, 0)}, {})}},
         {4,
          {frame({place(5, 3, 3), place(2, 4, 4)}, {kSquare}), frame({}, {}), frame({place(2, 0, 0)}, {})}}},
        {{2, false, "img.png"}, {5, true, "img2.png"}, {3, false, "x.png"}}};
    const Bytes good = SpriteWriter::write(nested);
    folder.write("nested.ofd", good);
    folder.write("cut.ofd", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));

    folder.write("missing-id.ofd",
                 SpriteWriter::write({{{2, 1, "m"}}, {{1, {frame({place(7, 0, 0)}, {})}}}, {}}));
    folder.write("cycle.ofd", SpriteWriter::write(
                                  {{{2, 1, "a"}, {1, 2, "b"}},
                                   {{1, {frame({place(2, 0, 0)}, {})}}, {2, {frame({place(1, 0, 0)}, {})}}},
                                   {}}));
    Bytes longCount = SpriteWriter::write(block);
    longCount[0] = 0x7f;
    folder.write("count-past-end.ofd", longCount);
    folder.write("empty.ofd", SpriteWriter::write({}));
    return 0;
}
