// ofdpack: compiles the JSON description of one sprite (docs/sprite-json.md) into the sprite's data.ofd.
// The resource build runs it over the sprite files of assets/content/ (assets/sprites.cmake); the images the
// sprite names are converted by opdpack.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "data/InputStream.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteWriter.h"

namespace {

// Turns a JSON description into sprite bytes, failing at the exact field when something is wrong.
// pack() parses the file, has Packer build a SpriteWriter::Description, writes it and reads it
// back with FOpenSprite::read as a last check. Inside Packer the order is fixed: nameItems() gives
// every image and timeline its id, packTimeline() uses those ids and notes which timelines place
// which, and refuseCycles() and the role checks run over the result. The helpers before it read
// single fields with their defaults and limits.
const char* const kUsage =
    "usage: ofdpack IN.json OUTDIR/\n"
    "Compiles the JSON description of one sprite (its role, images and timelines; see\n"
    "docs/sprite-json.md) into OUTDIR/data.ofd. Every name a placement uses must exist, no timeline may\n"
    "place itself, polygons need 3 points, and the role's motions must all be there. The written file is\n"
    "read back with the game's reader. Image sources are recorded as named; opdpack converts them.\n";

// The motions the game asks each kind of sprite for, and the ones it relies on being absent (a banner
// is hidden by choosing "null", which must then show nothing).
struct Role {
    const char* name;
    std::vector<std::string> needs;
    std::vector<std::string> forbids;
};

// findRole() searches this table and also builds its error text from it, so a new role needs just
// an entry here. "plain" asks for nothing, which leaves the motion names free.
const Role kRoles[] = {
    {"block", {"stand", "flash"}, {}},
    {"button", {"up", "down", "press", "release"}, {}},
    {"switch", {"yes", "no"}, {}},
    {"frame", {"s1"}, {}},
    {"cover", {"show", "close"}, {}},
    {"banner", {"s1"}, {"null"}},
    {"lamp", {"off", "on", "flash"}, {}},
    {"gamebutton", {"up", "down"}, {}},
    {"spinner", {"s1"}, {}},
    {"logo", {"s1"}, {}},
    {"background", {"s1"}, {}},
    {"plain", {}, {}},
};

constexpr int kKindGraphic = 1;
constexpr int kKindMovieClip = 2;
// Upper limit of "hold". Each held step is stored as a full copy of the frame, so this also bounds
// how far one JSON frame can grow the file.
constexpr int kMaxHold = 1000;

// A misspelt key ("scalex") would otherwise fall back to its default without a word.
void onlyKeys(const tools::Field& field, const std::initializer_list<const char*> known) {
    if (!field.isObject()) {
        field.fail("expected an object");
    }
    for (const auto& entry : field.json().items()) {
        bool found = false;
        for (const char* const key : known) {
            found = found || entry.key() == key;
        }
        if (!found) {
            field[entry.key()].fail("unknown field");
        }
    }
}

// For tables whose keys are names chosen freely by the sprite's maker, where onlyKeys() cannot be
// used.
void requireNames(const tools::Field& table) {
    if (!table.isObject()) {
        table.fail("expected an object of names");
    }
}

// Both limits are allowed values. The fallback must lie between them: the error path looks up
// parent[key], which has to exist, and a bad fallback would get there with the key absent. For
// red, an absent key gives 100 and 256 fails.
int intIn(const tools::Field& parent, const std::string& key, const int fallback, const int low,
          const int high) {
    const int value = parent.intOr(key, fallback);
    if (value < low || value > high) {
        parent[key].fail("expected " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// JSON has no infinity, but 1e300 becomes one as a float.
float finiteOr(const tools::Field& parent, const std::string& key, const float fallback) {
    // Tested after the conversion, since a number can be finite as a double and still overflow a
    // float. The fallback must be finite, because the error path needs the key to be present.
    const float value = parent.floatOr(key, fallback);
    if (!std::isfinite(value)) {
        parent[key].fail("out of range");
    }
    return value;
}

// An absent key, "normal" and 0 give 0; "add" and 9 give 9. Any other string, number or type
// reaches fail(), which does not return, so no return statement follows it.
int blendOf(const tools::Field& placement) {
    if (!placement.has("blend")) {
        return 0;
    }
    const tools::Field blend = placement["blend"];
    if (blend.json().is_string()) {
        const std::string name = blend.asString();
        if (name == "normal" || name == "add") {
            return name == "add" ? 9 : 0;
        }
    } else if (blend.json().is_number_integer() && (blend.asInt() == 0 || blend.asInt() == 9)) {
        return blend.asInt();
    }
    blend.fail("expected \"normal\", \"add\", 0 or 9");
}

// Made for one sprite and one pack() call: the maps and sprite_ start empty and are only added to,
// so a second call would find its names already taken. Fields point into the parsed JSON, which
// must therefore outlive the Packer.
class Packer {
public:
    explicit Packer(const tools::Field& root) : root_(root) {}

    SpriteWriter::Description pack() {
        onlyKeys(root_, {"role", "images", "timelines"});
        const Role& role = findRole();
        const tools::Field timelines = root_["timelines"];
        requireNames(timelines);
        if (root_.has("images")) {
            requireNames(root_["images"]);
        }
        // All ids must exist before a frame is packed, because a placement may name a timeline
        // that comes later in the table.
        nameItems(timelines);
        for (const auto& entry : timelines.json().items()) {
            packTimeline(timelines[entry.key()], entry.key());
        }
        // Needs places_ complete, so it waits until the last timeline is packed.
        refuseCycles();
        for (const std::string& motion : role.needs) {
            // Looked up among the timelines alone, so an image of that name does not satisfy the
            // role. The forbidden names below are looked up in ids_, which holds images too.
            if (!timelines.has(motion)) {
                throw tools::ToolError(root_.file() + ": role " + role.name + " needs the motion \"" +
                                       motion + "\"");
            }
        }
        for (const std::string& motion : role.forbids) {
            if (ids_.count(motion) != 0) {
                throw tools::ToolError(root_.file() + ": role " + role.name + " must not have the motion \"" +
                                       motion + "\"");
            }
        }
        return sprite_;
    }

private:
    // The result refers into kRoles, which lives as long as the program. The names are gathered
    // during the search, so the failure message lists the whole table.
    const Role& findRole() const {
        const tools::Field field = root_["role"];
        const std::string name = field.asString();
        std::string known;
        for (const Role& role : kRoles) {
            if (name == role.name) {
                return role;
            }
            known += std::string(known.empty() ? "" : ", ") + role.name;
        }
        field.fail("unknown role \"" + name + "\" (known: " + known + ")");
    }

    // Images first, then timelines, each in name order; an explicit "id" is kept, the others get the
    // lowest ids left free.
    void nameItems(const tools::Field& timelines) {
        struct Pending {
            tools::Field field;
            std::string name;
            int kind;
        };
        std::vector<Pending> items;
        if (root_.has("images")) {
            const tools::Field images = root_["images"];
            for (const auto& entry : images.json().items()) {
                items.push_back({images[entry.key()], entry.key(), 0});
            }
        }
        for (const auto& entry : timelines.json().items()) {
            const tools::Field timeline = timelines[entry.key()];
            onlyKeys(timeline, {"kind", "frames", "id"});
            const std::string kind = timeline.stringOr("kind", "movieclip");
            if (kind != "movieclip" && kind != "graphic") {
                timeline["kind"].fail("expected \"movieclip\" or \"graphic\"");
            }
            items.push_back({timeline, entry.key(), kind == "graphic" ? kKindGraphic : kKindMovieClip});
        }
        // Explicit ids are collected before any free one is chosen, so an automatic id cannot take
        // a number that a later item asks for. With images a (id 2) and b and the timeline s1, a
        // keeps 2, b gets 1 and s1 gets 3.
        std::set<int> taken;
        for (const Pending& item : items) {
            if (item.field.has("id")) {
                const int id = item.field["id"].asInt();
                if (!taken.insert(id).second) {
                    item.field["id"].fail("id " + std::to_string(id) + " is used twice");
                }
            }
        }
        int next = 1;
        for (const Pending& item : items) {
            // Keys within one table are distinct, so a clash is between the two tables, and the
            // failing item is the timeline because images come first. Placements name both kinds
            // the same way, so a shared name would be ambiguous.
            if (ids_.count(item.name) != 0) {
                item.field.fail("an image already has this name");
            }
            int id = 0;
            if (item.field.has("id")) {
                id = item.field["id"].asInt();
            } else {
                while (taken.count(next) != 0) {
                    ++next;
                }
                id = next;
                taken.insert(id);
            }
            ids_[item.name] = id;
            sprite_.items.push_back({item.kind, id, item.name});
            if (item.kind == 0) {
                images_.insert(item.name);
                sprite_.images.push_back({id, false, sourceOf(item.field)});
            }
        }
    }

    // Takes a plain string or an object with "source" and perhaps "id"; field is set to whichever
    // holds the text, so errors point there. The shortest accepted name has 5 characters, as in
    // "a.png", and the ending is case-sensitive.
    static std::string sourceOf(const tools::Field& image) {
        tools::Field field = image;
        if (image.isObject()) {
            onlyKeys(image, {"source", "id"});
            field = image["source"];
        }
        const std::string source = field.asString();
        // The game loads the source with its last three letters replaced by "opd".
        if (source.size() < 5 || source.compare(source.size() - 4, 4, ".png") != 0) {
            field.fail("expected a file name ending in \".png\"");
        }
        return source;
    }

    void packTimeline(const tools::Field& timeline, const std::string& name) {
        SpriteWriter::Timeline out;
        out.itemId = ids_.at(name);
        const tools::Field frames = timeline["frames"];
        for (size_t f = 0; f < frames.size(); ++f) {
            const tools::Field frame = frames[f];
            int hold = 1;
            SpriteWriter::Frame packed;
            if (frame.isArray()) {
                packed.items = placements(frame, name);
            } else {
                onlyKeys(frame, {"items", "polygons", "hold"});
                hold = intIn(frame, "hold", 1, 1, kMaxHold);
                if (frame.has("items")) {
                    packed.items = placements(frame["items"], name);
                }
                if (frame.has("polygons")) {
                    packed.polygons = polygons(frame["polygons"]);
                }
            }
            // A frame record has no hold count, so a hold of 3 becomes three equal frames in a
            // row.
            out.frames.insert(out.frames.end(), static_cast<size_t>(hold), packed);
        }
        sprite_.timelines.push_back(out);
    }

    std::vector<SpriteWriter::FrameItem> placements(const tools::Field& list, const std::string& timeline) {
        std::vector<SpriteWriter::FrameItem> items;
        for (size_t i = 0; i < list.size(); ++i) {
            const tools::Field p = list[i];
            onlyKeys(p, {"item", "dx", "dy", "rotate", "scaleX", "scaleY", "alpha", "red", "green", "blue",
                         "blend"});
            const tools::Field item = p["item"];
            const std::string name = item.asString();
            if (ids_.count(name) == 0) {
                item.fail("no image or timeline is called \"" + name + "\"");
            }
            // Images place nothing and cannot be part of a loop, so they are left out. The Field
            // is stored with the name so that a loop found later is reported at this placement.
            if (images_.count(name) == 0) {
                places_[timeline].push_back({name, item});
            }
            SpriteWriter::FrameItem out;
            out.itemId = ids_.at(name);
            // Absent numbers take neutral values: no shift or turn, full size, 100 percent. The
            // delta fields have no JSON key and keep the defaults of SpriteWriter::FrameItem.
            out.dx = finiteOr(p, "dx", 0.0f);
            out.dy = finiteOr(p, "dy", 0.0f);
            out.rotation = finiteOr(p, "rotate", 0.0f);
            out.scaleX = finiteOr(p, "scaleX", 1.0f);
            out.scaleY = finiteOr(p, "scaleY", 1.0f);
            out.alpha = intIn(p, "alpha", 100, 0, 100);
            // Colours may go above 100 to brighten; the file holds a byte.
            out.red = intIn(p, "red", 100, 0, 255);
            out.green = intIn(p, "green", 100, 0, 255);
            out.blue = intIn(p, "blue", 100, 0, 255);
            out.blend = blendOf(p);
            items.push_back(out);
        }
        return items;
    }

    static std::vector<SpriteWriter::Polygon> polygons(const tools::Field& list) {
        std::vector<SpriteWriter::Polygon> out;
        for (size_t i = 0; i < list.size(); ++i) {
            const tools::Field polygon = list[i];
            onlyKeys(polygon, {"id", "points"});
            const tools::Field points = polygon["points"];
            if (points.size() < 3) {
                points.fail("a polygon needs at least 3 points");
            }
            SpriteWriter::Polygon packed;
            packed.id = polygon.intOr("id", 0);
            for (size_t k = 0; k < points.size(); ++k) {
                const tools::Field point = points[k];
                if (point.size() != 2) {
                    point.fail("expected [x, y]");
                }
                const float x = point[0].asFloat();
                const float y = point[1].asFloat();
                // The negated <= also refuses anything that does not compare, which a plain >
                // would let through. A corner exactly on the limit is accepted.
                if (!(std::fabs(x) <= FOpenSprite::MAX_COORDINATE &&
                      std::fabs(y) <= FOpenSprite::MAX_COORDINATE)) {
                    point.fail("corners lie within " +
                               std::to_string(static_cast<int>(FOpenSprite::MAX_COORDINATE)) +
                               " of the origin");
                }
                packed.points.push_back({x, y});
            }
            out.push_back(packed);
        }
        return out;
    }

    // Drawing a timeline that reaches itself would never end.
    void refuseCycles() {
        std::map<std::string, int> state;  // 1 on the walk, 2 done
        std::vector<std::string> walk;
        for (const auto& entry : places_) {
            // visit() may add empty lists to places_ while this loop runs, which std::map allows
            // without disturbing its iterators.
            visit(entry.first, state, walk);
        }
    }

    void visit(const std::string& name, std::map<std::string, int>& state, std::vector<std::string>& walk) {
        // A finished timeline is not searched again, however many others place it.
        if (state[name] == 2) {
            return;
        }
        state[name] = 1;
        walk.push_back(name);
        for (const auto& [placed, field] : places_[name]) {
            // A placed timeline that is still on the walk closes a loop. With the walk s1, a, b
            // and b placing a, the message reads a -> b -> a; s1 is dropped because it leads to
            // the loop without being part of it.
            if (state[placed] == 1) {
                std::string loop;
                bool on = false;
                for (const std::string& step : walk) {
                    on = on || step == placed;
                    loop += on ? step + " -> " : "";
                }
                field.fail("timeline \"" + placed + "\" places itself (" + loop + placed + ")");
            }
            visit(placed, state, walk);
        }
        walk.pop_back();
        state[name] = 2;
    }

    tools::Field root_;
    SpriteWriter::Description sprite_;
    std::map<std::string, int> ids_;
    std::set<std::string> images_;
    // Per timeline, the timelines its placements name, with where.
    std::map<std::string, std::vector<std::pair<std::string, tools::Field>>> places_;
};

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw tools::UsageError("expected IN.json OUTDIR/");
    }
    // Fields hold pointers into this value, so it is declared first and outlives root and the
    // Packer.
    nlohmann::json storage;
    const tools::Field root = tools::Field::parseFile(args[0], storage);
    const SpriteWriter::Description sprite = Packer(root).pack();

    if (args[1].empty()) {
        throw tools::UsageError("the directory is empty");
    }
    const std::string dir = args[1].back() == '/' ? args[1] : args[1] + "/";
    const std::string path = dir + "data.ofd";
    tools::writeFile(path, SpriteWriter::write(sprite));

    const std::vector<unsigned char> bytes = tools::readFile(path);
    InputStream in;
    in.open(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Must start before the read, and lives to the end of the function because the message below
    // uses it.
    const tools::LogCapture log;
    const std::unique_ptr<FSpriteSoul> soul(FOpenSprite::read(in, dir, false));
    if (!soul) {
        // A refused result is deleted, so that a failed run does not leave it behind for the game
        // to load.
        std::remove(path.c_str());
        throw tools::ToolError(args[0] + ": the game's reader refuses the result: " + log.last());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, pack);
}
