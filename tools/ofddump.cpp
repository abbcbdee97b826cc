// ofddump: prints a sprite directory's data.ofd as text, for the people who make sprites to see what a
// file really holds. A file the game's reader refuses is reported with the reader's reason.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "data/InputStream.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteWriter.h"

namespace {

// Has the game's reader judge a sprite file before decoding the same bytes for print. dump() loads
// data.ofd and passes it to FOpenSprite::read; if that succeeds, parse() walks the bytes again
// from the start into a SpriteWriter::Description, and Dumper prints it to standard output. The
// order matters, since parse() checks nothing itself beyond stopping when the data runs out.
// Failures leave as exceptions, which runTool turns into a message and an exit status.
const char* const kUsage =
    "usage: ofddump DIR/\n"
    "Prints DIR/data.ofd: the items (kind, id, name), every timeline with its frames, placements\n"
    "(item, offset, rotation, scale, colours in percent, blend) and collision polygons, and the image\n"
    "records. Fails with the reason when the game's reader refuses the file.\n";

// Reads the records back as they are written. Only called on a file the game's reader accepted, so the
// counts are known to fit; the stream stays bounded regardless.
SpriteWriter::Description parse(InputStream& in) {
    // The order of the reads is the record layout: items, timelines with their frames, then
    // images. A count of zero or below runs its loop no times. When the stream runs out,
    // isOverrun() ends the current loop and the ones around it, and the half-read record is still
    // added to its parent.
    SpriteWriter::Description sprite;
    const int items = in.readInt();
    for (int i = 0; i < items && !in.isOverrun(); ++i) {
        SpriteWriter::Item item;
        item.kind = in.readChar();
        item.id = in.readInt();
        item.key = in.readUTF();
        sprite.items.push_back(item);
    }
    const int timelines = in.readInt();
    for (int t = 0; t < timelines && !in.isOverrun(); ++t) {
        SpriteWriter::Timeline timeline;
        timeline.itemId = in.readInt();
        const int frames = in.readInt();
        for (int f = 0; f < frames && !in.isOverrun(); ++f) {
            SpriteWriter::Frame frame;
            const int placements = in.readInt();
            for (int p = 0; p < placements && !in.isOverrun(); ++p) {
                SpriteWriter::FrameItem item;
                item.itemId = in.readInt();
                item.dx = in.readFloat();
                item.dy = in.readFloat();
                // Nine one-byte fields follow each other in the file, and this list gives their
                // order. Moving an entry would put bytes into the wrong fields without any error.
                for (int* const byte :
                     {&item.blend, &item.alpha, &item.red, &item.green, &item.blue, &item.deltaAlpha,
                      &item.deltaRed, &item.deltaGreen, &item.deltaBlue}) {
                    *byte = in.readChar();
                }
                item.rotation = in.readFloat();
                item.scaleX = in.readFloat();
                item.scaleY = in.readFloat();
                frame.items.push_back(item);
            }
            const int polygons = in.readInt();
            for (int q = 0; q < polygons && !in.isOverrun(); ++q) {
                SpriteWriter::Polygon polygon;
                polygon.id = in.readInt();
                const int points = in.readInt();
                for (int k = 0; k < points && !in.isOverrun(); ++k) {
                    const float x = in.readFloat();
                    const float y = in.readFloat();
                    polygon.points.push_back({x, y});
                }
                frame.polygons.push_back(polygon);
            }
            timeline.frames.push_back(frame);
        }
        sprite.timelines.push_back(timeline);
    }
    const int images = in.readInt();
    for (int i = 0; i < images && !in.isOverrun(); ++i) {
        SpriteWriter::Image image;
        image.itemId = in.readInt();
        image.noImage = in.readBool();
        image.source = in.readUTF();
        sprite.images.push_back(image);
    }
    return sprite;
}

// Other kinds are labelled, not refused; the Dumper constructor leaves the same kinds out of its
// names.
const char* kindName(const int kind) {
    switch (kind) {
        case 0:
            return "image";
        case 1:
            return "graphic";
        case 2:
            return "movieclip";
        default:
            return "skipped";
    }
}

class Dumper {
public:
    explicit Dumper(const SpriteWriter::Description& sprite) : sprite_(sprite) {
        // The reader finds an item by the first record with its id.
        for (const SpriteWriter::Item& item : sprite.items) {
            // The count test keeps the first name when an id repeats: with id 5 as "a" and later
            // as "b", placements of 5 print as "a". Records of other kinds do not claim their id,
            // so a later image or timeline can still name it.
            if ((item.kind >= 0 && item.kind <= 2) && names_.count(item.id) == 0) {
                names_[item.id] = item.key.empty() ? "#" + std::to_string(item.id) : "\"" + item.key + "\"";
            }
        }
    }

    void print() const {
        std::printf("items: %zu\n", sprite_.items.size());
        for (const SpriteWriter::Item& item : sprite_.items) {
            std::printf("  %-9s id %d key \"%s\"\n", kindName(item.kind), item.id, item.key.c_str());
        }
        for (const SpriteWriter::Timeline& timeline : sprite_.timelines) {
            std::printf("timeline %s (id %d): %zu frames\n", name(timeline.itemId).c_str(), timeline.itemId,
                        timeline.frames.size());
            for (size_t f = 0; f < timeline.frames.size(); ++f) {
                printFrame(f, timeline.frames[f]);
            }
        }
        std::printf("images: %zu\n", sprite_.images.size());
        for (const SpriteWriter::Image& image : sprite_.images) {
            std::printf("  %s (id %d): %s%s\n", name(image.itemId).c_str(), image.itemId,
                        image.source.c_str(), image.noImage ? " (no image)" : "");
        }
    }

private:
    // An id with no usable item prints as # and its number, so a dangling reference shows in the
    // output.
    std::string name(const int id) const {
        const auto found = names_.find(id);
        return found != names_.end() ? found->second : "#" + std::to_string(id);
    }

    void printFrame(const size_t index, const SpriteWriter::Frame& frame) const {
        std::printf("  frame %zu: %zu placements, %zu polygons\n", index, frame.items.size(),
                    frame.polygons.size());
        for (const SpriteWriter::FrameItem& p : frame.items) {
            // The strings made by name() and std::to_string() live until the printf call ends, so
            // their c_str() may be passed directly. Blend 0 and 9 print as the words ofdpack
            // accepts for them.
            std::printf(
                "    place %s (id %d) dx %g dy %g rotate %g scale %g %g alpha %d red %d green %d "
                "blue %d blend %s",
                name(p.itemId).c_str(), p.itemId, static_cast<double>(p.dx), static_cast<double>(p.dy),
                static_cast<double>(p.rotation), static_cast<double>(p.scaleX), static_cast<double>(p.scaleY),
                p.alpha, p.red, p.green, p.blue,
                p.blend == 0   ? "normal"
                : p.blend == 9 ? "add"
                               : std::to_string(p.blend).c_str());
            if (p.deltaAlpha != 0 || p.deltaRed != 0 || p.deltaGreen != 0 || p.deltaBlue != 0) {
                std::printf(" deltas %d %d %d %d", p.deltaAlpha, p.deltaRed, p.deltaGreen, p.deltaBlue);
            }
            std::printf("\n");
        }
        for (const SpriteWriter::Polygon& polygon : frame.polygons) {
            std::printf("    polygon %d:", polygon.id);
            for (const SpriteWriter::Point& point : polygon.points) {
                std::printf(" (%g, %g)", static_cast<double>(point.x), static_cast<double>(point.y));
            }
            std::printf("\n");
        }
    }

    // A reference, so the description must outlive the Dumper. dump() makes both in one
    // expression, whose temporaries last until print() has returned.
    const SpriteWriter::Description& sprite_;
    std::map<int, std::string> names_;
};

int dump(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw tools::UsageError("expected DIR/");
    }
    // Tested before back() below, which is undefined on an empty string.
    if (args[0].empty()) {
        throw tools::UsageError("the directory is empty");
    }
    const std::string dir = args[0].back() == '/' ? args[0] : args[0] + "/";
    const std::string path = dir + "data.ofd";
    const std::vector<unsigned char> bytes = tools::readFile(path);
    InputStream in;
    in.open(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    {
        // The capture must exist before the read starts, or the reader's reason would go to
        // standard error instead of into the message. The block ends it before the listing is
        // printed.
        const tools::LogCapture log;
        // Built just for the verdict: null means refused, and unique_ptr deletes the sprite
        // otherwise.
        const std::unique_ptr<FSpriteSoul> soul(FOpenSprite::read(in, dir, false));
        if (!soul) {
            throw tools::ToolError(path + ": the game's reader refuses it: " + log.last());
        }
    }
    // The reader has already moved the first stream along, so a second one starts over at the
    // first byte.
    InputStream again;
    again.open(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    Dumper(parse(again)).print();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, dump);
}
