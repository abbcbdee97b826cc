// Runs ofdpack and ofddump as the resource build and a content maker do: a hand-written sprite JSON comes
// out of the game's reader with the motions, placements and polygons it said, ofddump shows the same, and
// every mistake in a source fails with the file and the field and leaves no data.ofd behind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "data/InputStream.h"
#include "sprite/FFrame.h"
#include "sprite/FFrameItem.h"
#include "sprite/FFrameItemData.h"
#include "sprite/FItem.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FPixel.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteWriter.h"
#include "support/Scratch.h"

namespace {

using testtools::runTool;
using testtools::toolPath;
using testtools::ToolRun;

// Beside this file: a button whose "up" motion places an eight-petal flower timeline.
const std::string kExample =
    (std::filesystem::path(__FILE__).parent_path() / "data" / "flower_button.json").string();

// The prefix keeps these folders apart from those of the omfdpack tests, which use the same
// "tools-scratch" with "omfd-".
std::string scratch(const std::string& name) {
    return testscratch::folder("tools-scratch", "ofd-" + name);
}

// A file that cannot be opened gives an empty string, not an error. The extra parentheses around
// the first iterator keep the line from being parsed as a function declaration.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a test starts the tool that reads it. Earlier content is replaced, which lets a loop reuse
    // one file name.
    std::ofstream(path, std::ios::binary) << text;
}

// Takes the folder without a trailing slash and adds it. The stream is given only a pointer and a
// length, so the bytes stay in a local that outlives the read. The caller owns the returned
// sprite.
std::unique_ptr<FSpriteSoul> readSprite(const std::string& dir) {
    const std::string bytes = readText(dir + "/data.ofd");
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    return std::unique_ptr<FSpriteSoul>(FOpenSprite::read(in, dir + "/", false));
}

TEST(OfdTools, ExampleSpriteLoadsWithWhatItsJsonSays) {
    const std::string dir = scratch("example");
    const ToolRun pack = runTool(toolPath("ofdpack"), {kExample, dir + "/sprite"});
    ASSERT_EQ(pack.status, 0) << pack.output;
    EXPECT_EQ(pack.output, "");

    const std::unique_ptr<FSpriteSoul> soul = readSprite(dir + "/sprite");
    // Everything below goes through this pointer, so a failed read has to end the test here.
    ASSERT_NE(soul, nullptr);
    // "hold": 2 repeats a frame, so press and release have four frames each.
    struct Motion {
        const char* name;
        size_t frames;
    };
    // The first element spells out Motion because the list's type is deduced from it; the bare
    // braces after it could not supply one.
    for (const Motion m : {Motion{"up", 1}, {"down", 1}, {"press", 4}, {"release", 4}, {"flower", 1}}) {
        SCOPED_TRACE(m.name);
        const FItem* const item = soul->getItem(m.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getFrameList().size(), m.frames);
    }
    EXPECT_EQ(soul->getItem("flower")->getType(), 1);
    EXPECT_EQ(soul->getItem("up")->getType(), 2);

    // The up frame places the flower timeline over the face; the flower's last petal is faded and additive.
    const FFrame* const up = soul->getItem("up")->getFrameList()[0];
    // The size is asserted before index 1 is used. The later placement is the one on top, so the
    // order of the list matters as well as its content.
    ASSERT_EQ(up->getFrameItems().size(), 2u);
    // Compares pointers: the placement must refer to the very item that the lookup by key returns,
    // not to an equal copy.
    EXPECT_EQ(up->getFrameItems()[1]->getItem(), soul->getItem("flower"));
    EXPECT_FLOAT_EQ(up->getFrameItems()[1]->getData()->getDX(), 40.0f);
    EXPECT_FLOAT_EQ(up->getFrameItems()[1]->getData()->getDY(), -20.0f);
    const std::vector<FFrameItem*>& petals = soul->getItem("flower")->getFrameList()[0]->getFrameItems();
    ASSERT_EQ(petals.size(), 8u);
    for (size_t i = 0; i < petals.size(); ++i) {
        // Eight petals share the full turn, 360 / 8 = 45 degrees apart, so petal 7 stands at 315,
        // the angle the ofddump test looks for.
        EXPECT_FLOAT_EQ(petals[i]->getData()->getRotateZ(), 45.0f * static_cast<float>(i));
        EXPECT_EQ(petals[i]->getItem()->getID(), 40);  // the image's own "id"
    }
    // The loaded sprite holds alpha as a fraction, while the JSON and ofddump count to 100: 0.6
    // here is the "alpha 60" in the dump.
    EXPECT_FLOAT_EQ(petals[7]->getData()->getAlpha(), 0.6f);
    // Blend 9 is what ofddump prints as "add", and the 0 further down is its "normal".
    EXPECT_EQ(petals[7]->getData()->getBlend(), 9);
    // Defaults of a placement that says nothing but its item.
    const FFrameItemData* const plain = petals[0]->getData();
    EXPECT_FLOAT_EQ(plain->getScaledX(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getScaledY(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getRed(), 1.0f);
    EXPECT_EQ(plain->getBlend(), 0);
    ASSERT_NE(soul->getItem("petal")->getPixel(), nullptr);
    EXPECT_EQ(soul->getItem("petal")->getPixel()->getSource(), "petal.png");
}

TEST(OfdTools, DumpShowsItemsPlacementsPolygonsAndImages) {
    const std::string dir = scratch("dump");
    ASSERT_EQ(runTool(toolPath("ofdpack"), {kExample, dir}).status, 0);
    // The folder goes in without a trailing slash here and with one in the next test, so both
    // spellings are covered.
    const ToolRun dump = runTool(toolPath("ofddump"), {dir});
    ASSERT_EQ(dump.status, 0) << dump.output;
    // Each expected text runs to its newline, so a value at the end of a line cannot match as the
    // mere start of a longer one. The search finds a line anywhere, so their order is not checked.
    for (const char* line : {
             "  image     id 40 key \"petal\"\n",
             "  graphic   id 4 key \"flower\"\n",
             "timeline \"press\" (id 5): 4 frames\n",
             "    place \"face_down\" (id 2) dx 0 dy 0 rotate 0 scale 1 1 alpha 100 red 80 green 80 blue 120 "
             "blend normal\n",
             "    place \"face\" (id 1) dx 2 dy -1 rotate 0 scale 0.95 0.95 alpha 100 red 100 green 100 "
             "blue 100 blend normal\n",
             "    place \"petal\" (id 40) dx 0 dy 0 rotate 315 scale 1 1 alpha 60 red 100 green 100 blue 100 "
             "blend add\n",
             "  frame 0: 2 placements, 1 polygons\n",
             "    polygon 0: (0, 0) (80, 0) (80, -40) (0, -40)\n",
             "  \"petal\" (id 40): petal.png\n",
         }) {
        EXPECT_NE(dump.output.find(line), std::string::npos) << line << "in:\n" << dump.output;
    }
}

TEST(OfdTools, DumpRefusesWhatTheReaderRefusesWithTheReason) {
    const std::string dir = scratch("dump-bad");
    // A placement of an item the file does not have.
    SpriteWriter::Description sprite;
    sprite.items = {{2, 1, "s1"}};
    // The only item declared is not number 7. The file is written with SpriteWriter because
    // ofdpack rejects an unknown item in its source and would leave no data.ofd to dump.
    sprite.timelines = {{1, {SpriteWriter::Frame{{SpriteWriter::FrameItem{7}}, {}}}}};
    // The writer has to accept the broken description, so that the refusal below comes from
    // reading the file back.
    ASSERT_TRUE(SpriteWriter::writeFile(dir + "/data.ofd", sprite));
    const ToolRun dump = runTool(toolPath("ofddump"), {dir + "/"});
    // Status 1 stands for a file that was refused; wrong arguments give 2, as the last test
    // checks.
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.output.find("data.ofd: the game's reader refuses it: "), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("places item 7, which is not there"), std::string::npos) << dump.output;

    const ToolRun missing = runTool(toolPath("ofddump"), {dir + "/nothing/"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("nothing/data.ofd: cannot be read"), std::string::npos) << missing.output;
}

// Placements a test can put into a button whose four motions are all there.
std::string button(const std::string& upFrames, const std::string& extra = "") {
    // upFrames is the whole JSON array of the up motion's frames. The other three motions are
    // valid, so a reported mistake comes from what the caller passed in. extra is pasted in right
    // after "release" and so must begin with a comma, as in , "a": {"frames": [[]]}. The only
    // image is "face".
    return R"({"role": "button", "images": {"face": "face.png"}, "timelines": {)"
           R"("up": {"frames": )" +
           upFrames +
           R"(}, "down": {"frames": [[{"item": "face"}]]}, "press": {"frames": [[]]},)"
           R"( "release": {"frames": [[]]})" +
           extra + "}}";
}

TEST(OfdTools, MistakesFailWithTheFileAndTheField) {
    const std::string dir = scratch("mistakes");
    const std::string file = dir + "/sprite.json";
    struct Case {
        const char* what;
        std::string json;
        std::string message;  // after "ofdpack: <file>"
    };
    const Case cases[] = {
        {"syntax", "{\"role\": \"plain\",\n  \"timelines\": {\n    \"s1\" {}\n}}\n",
         ": not valid JSON: [json.exception.parse_error.101] parse error at line 3, column 10"},
        {"unknown item", button(R"([[{"item": "face"}, {"item": "nope"}]])"),
         ": timelines.up.frames[0][1].item: no image or timeline is called \"nope\""},
        {"unknown item in a frame object", button(R"([{"items": [{"item": "nope"}], "hold": 2}])"),
         ": timelines.up.frames[0].items[0].item: no image or timeline is called \"nope\""},
        {"missing motion",
         R"({"role": "button", "timelines": {"up": {"frames": []}, "down": {"frames": []},)"
         R"( "release": {"frames": []}}})",
         ": role button needs the motion \"press\""},
        {"places itself", button(R"([[{"item": "up"}]])"),
         ": timelines.up.frames[0][0].item: timeline \"up\" places itself (up -> up)"},
        {"places itself through another",
         button(R"([[{"item": "a"}]])", R"(, "a": {"frames": [[{"item": "b"}]]},)"
                                        R"( "b": {"frames": [[{"item": "up"}]]})"),
         ": timelines.up.frames[0][0].item: timeline \"a\" places itself (a -> b -> up -> a)"},
        {"two-point polygon", button(R"([{"polygons": [{"points": [[0, 0], [1, 1]]}]}])"),
         ": timelines.up.frames[0].polygons[0].points: a polygon needs at least 3 points"},
        {"misspelt field", button(R"([[{"item": "face", "scalex": 2}]])"),
         ": timelines.up.frames[0][0].scalex: unknown field"},
        {"wrong type", button(R"([[{"item": "face", "dx": "left"}]])"),
         ": timelines.up.frames[0][0].dx: expected a number"},
        {"alpha over 100", button(R"([[{"item": "face", "alpha": 101}]])"),
         ": timelines.up.frames[0][0].alpha: expected 0 to 100"},
        {"unknown blend", button(R"([[{"item": "face", "blend": "multiply"}]])"),
         ": timelines.up.frames[0][0].blend: expected \"normal\", \"add\", 0 or 9"},
        {"hold of 0", button(R"([{"items": [], "hold": 0}])"),
         ": timelines.up.frames[0].hold: expected 1 to 1000"},
        {"unknown role", R"({"role": "door", "timelines": {}})",
         ": role: unknown role \"door\" (known: block, "},
        {"banner with null",
         R"({"role": "banner", "timelines": {"s1": {"frames": []}, "null": {"frames": []}}})",
         ": role banner must not have the motion \"null\""},
        {"image not png", R"({"role": "plain", "images": {"a": "a.svg"}, "timelines": {}})",
         ": images.a: expected a file name ending in \".png\""},
        {"name used twice",
         R"({"role": "plain", "images": {"a": "a.png"}, "timelines": {"a": {"frames": []}}})",
         ": timelines.a: an image already has this name"},
        {"id used twice",
         R"({"role": "plain", "images": {"a": {"source": "a.png", "id": 3}},)"
         R"( "timelines": {"b": {"frames": [], "id": 3}}})",
         ": timelines.b.id: id 3 is used twice"},
    };
    // Five levels of eight placements each draw 8^5 images: more than the game's reader takes, which only
    // the read-back finds.
    std::string nested = R"({"role": "plain", "images": {"l5": "petal.png"}, "timelines": {)";
    // Timeline l0 places l1 eight times, and so on down to l4, which places the image l5. Every
    // name exists and nothing places itself, so 8^5 = 32768 images come from a source with no
    // mistake in any single field.
    for (int level = 0; level < 5; ++level) {
        const std::string placement = "{\"item\": \"l" + std::to_string(level + 1) + "\"}";
        std::string eight = placement;
        // Starts at 1 because the string already holds the first placement.
        for (int i = 1; i < 8; ++i) {
            eight += ", " + placement;
        }
        // Level 1 appends , "l1": {"frames": [[...]]} and level 0 the same without the comma. The
        // std::string in the middle is needed because two plain literals cannot be joined with +.
        nested += (level == 0 ? "" : ", ") + std::string("\"l") + std::to_string(level) +
                  "\": {\"frames\": [[" + eight + "]]}";
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The added braces close "timelines" and the outer object, which the string has left open
    // until now.
    all.push_back({"too many placements", nested + "}}", ": the game's reader refuses the result: "});
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        writeText(file, c.json);
        // Every case writes to the same output folder, so a data.ofd left by one would also fail
        // the cases after it.
        const ToolRun run = runTool(toolPath("ofdpack"), {file, dir + "/out"});
        EXPECT_EQ(run.status, 1);
        // rfind from position 0 can match only at the very start, so this tests a prefix. The rest
        // of the output is free, which lets a case stop partway, as the unknown role does after
        // the first known one.
        EXPECT_EQ(run.output.rfind("ofdpack: " + file + c.message, 0), 0u) << run.output;
        EXPECT_FALSE(std::ifstream(dir + "/out/data.ofd").good());
    }
}

TEST(OfdTools, EveryRoleNeedsItsMotionsAndNoMore) {
    const std::string dir = scratch("roles");
    const std::string file = dir + "/sprite.json";
    struct Case {
        const char* role;
        std::vector<const char*> motions;
    };
    // These lists repeat the motions each role requires, so a role whose needs change must be
    // changed here too. "plain" requires none and gets only the passing run.
    for (const Case& c : {Case{"block", {"stand", "flash"}},
                          {"button", {"up", "down", "press", "release"}},
                          {"switch", {"yes", "no"}},
                          {"frame", {"s1"}},
                          {"cover", {"show", "close"}},
                          {"banner", {"s1"}},
                          {"lamp", {"off", "on", "flash"}},
                          {"gamebutton", {"up", "down"}},
                          {"spinner", {"s1"}},
                          {"logo", {"s1"}},
                          {"background", {"s1"}},
                          {"plain", {}}}) {
        SCOPED_TRACE(c.role);
        // All of them pass; leaving out any one fails naming it.
        for (size_t left = 0; left <= c.motions.size(); ++left) {
            std::string timelines;
            for (size_t i = 0; i < c.motions.size(); ++i) {
                // When left equals the number of motions, no index matches and all are written.
                // For block, left 0 writes only "flash" and expects "stand" to be missed, left 1
                // the reverse, and left 2 writes both.
                if (i != left) {
                    // The comma depends on what has been written so far, not on i, since the first
                    // motion may be the one left out.
                    timelines += std::string(timelines.empty() ? "" : ", ") + "\"" + c.motions[i] +
                                 "\": {\"frames\": [[]]}";
                }
            }
            writeText(file,
                      std::string("{\"role\": \"") + c.role + "\", \"timelines\": {" + timelines + "}}");
            const ToolRun run = runTool(toolPath("ofdpack"), {file, dir + "/out"});
            if (left == c.motions.size()) {
                EXPECT_EQ(run.status, 0) << run.output;
            } else {
                EXPECT_EQ(run.status, 1);
                // Compares the whole output, so the tool must print this one line and nothing
                // else.
                EXPECT_EQ(run.output, "ofdpack: " + file + ": role " + c.role + " needs the motion \"" +
                                          c.motions[left] + "\"\n");
            }
        }
    }
}

TEST(OfdTools, HelpAndWrongArguments) {
    for (const char* tool : {"ofdpack", "ofddump"}) {
        SCOPED_TRACE(tool);
        const ToolRun help = runTool(toolPath(tool), {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.output.rfind(std::string("usage: ") + tool, 0), 0u) << help.output;
        // No arguments at all is a usage mistake with status 2, apart from the 1 given for a bad
        // source or sprite.
        EXPECT_EQ(runTool(toolPath(tool), {}).status, 2);
    }
}

}  // namespace
