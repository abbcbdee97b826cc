/*
 * Turns a sprite description into one flat byte buffer and, on request, puts that buffer in a
 * file. Three sections follow one another: items, timelines with their frames, then images. A
 * list's length goes out as an int before its elements, so the bytes need no end marks. write()
 * keeps no state between calls; writeFile() calls it and adds only the disk work.
 */
#include "sprite/SpriteWriter.h"

#include <cstdio>

#include "data/OutputStream.h"
#include "engine/Log.h"

namespace {

// The order of these calls is the file layout: a field moved, added or dropped shifts everything
// after it. A frame with no items and no polygons still writes its two zero counts.
void writeFrame(OutputStream& out, const SpriteWriter::Frame& frame) {
    out.writeInt(static_cast<int>(frame.items.size()));
    for (const SpriteWriter::FrameItem& item : frame.items) {
        out.writeInt(item.itemId);
        out.writeFloat(item.dx);
        out.writeFloat(item.dy);
        for (const int byte : {item.blend, item.alpha, item.red, item.green, item.blue, item.deltaAlpha,
                               item.deltaRed, item.deltaGreen, item.deltaBlue}) {
            out.writeChar(byte);
        }
        out.writeFloat(item.rotation);
        out.writeFloat(item.scaleX);
        out.writeFloat(item.scaleY);
    }
    out.writeInt(static_cast<int>(frame.polygons.size()));
    for (const SpriteWriter::Polygon& polygon : frame.polygons) {
        out.writeInt(polygon.id);
        out.writeInt(static_cast<int>(polygon.points.size()));
        for (const SpriteWriter::Point& point : polygon.points) {
            out.writeFloat(point.x);
            out.writeFloat(point.y);
        }
    }
}

}  // namespace

std::vector<unsigned char> SpriteWriter::write(const Description& sprite) {
    OutputStream out;
    out.writeInt(static_cast<int>(sprite.items.size()));
    for (const Item& item : sprite.items) {
        out.writeChar(item.kind);
        out.writeInt(item.id);
        out.writeUTF(item.key);
    }
    out.writeInt(static_cast<int>(sprite.timelines.size()));
    for (const Timeline& timeline : sprite.timelines) {
        out.writeInt(timeline.itemId);
        out.writeInt(static_cast<int>(timeline.frames.size()));
        for (const Frame& frame : timeline.frames) {
            writeFrame(out, frame);
        }
    }
    out.writeInt(static_cast<int>(sprite.images.size()));
    for (const Image& image : sprite.images) {
        out.writeInt(image.itemId);
        out.writeBool(image.noImage ? 1 : 0);
        out.writeUTF(image.source);
    }
    // The vector gets its full size first, because getBuf() fills memory that the caller provides.
    std::vector<unsigned char> bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(reinterpret_cast<char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    return bytes;
}

bool SpriteWriter::writeFile(const std::string& path, const Description& sprite) {
    const std::vector<unsigned char> bytes = write(sprite);
    FILE* const file = std::fopen(path.c_str(), "wb");
    // The null test comes first, so fwrite() never sees a missing file; a short write counts as
    // failure too.
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() flushes what stdio still buffers, so a full disk may show up only here.
    if (file != nullptr && std::fclose(file) != 0) {
        ok = false;
    }
    if (!ok) {
        engine::Log::write("SpriteWriter", "cannot write %s", path.c_str());
    }
    return ok;
}
