// Runs tablepack as the resource build does: JSON rows come back from the packaged file exactly as the
// game's loaders read them, and every mistake in a table's source fails with the file and the field.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RunTool.h"
#include "data/GoldEXC.h"
#include "data/InputStream.h"
#include "data/ItemEXC.h"
#include "data/PIMap.h"
#include "data/StageEXC.h"
#include "data/TableLayout.h"
#include "support/Scratch.h"

namespace {

using testtools::runTool;
using testtools::toolPath;
using testtools::ToolRun;

// The "tablepack-" prefix keeps these folders apart from the "opd-" and "sounds-" ones that the
// other tool tests make under the same tools-scratch parent.
std::string scratch(const std::string& name) {
    return testscratch::folder("tools-scratch", "tablepack-" + name);
}

// Binary mode matters because this reads packaged tables as well as JSON. A file that cannot be
// opened gives an empty string rather than an error, so callers have to check for emptiness
// themselves.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before a tool is started on it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The three tables, each with its loader from a stream, its rows, and its way to forget them.
struct Table {
    // Does triple duty: the "table" value in the JSON, the stem of the source file and the stem of
    // the packaged file.
    const char* name;
    std::function<const TableLayout&()> layout;
    std::function<void(InputStream&)> load;
    // Returns a reference to the list the loader class itself holds, so a row must not be used
    // after clear().
    std::function<const std::vector<std::unique_ptr<PIMap>>&()> rows;
    std::function<void()> clear;
};

// The order here is relied on: RowsComeBackThroughTheGamesLoaders pairs these entries with its
// sources by index.
const Table kTables[] = {
    {"map", StageEXC::getLayout, [](InputStream& in) { StageEXC::load(in); }, StageEXC::getDataList,
     StageEXC::clear},
    {"item", ItemEXC::getLayout, [](InputStream& in) { ItemEXC::load(in); }, ItemEXC::getDataList,
     ItemEXC::clear},
    {"gold", GoldEXC::getLayout, [](InputStream& in) { GoldEXC::load(in); }, GoldEXC::getDataList,
     GoldEXC::clear},
};

// Loads `dataFile` with the table's own loader and checks it holds the rows of `json`, field for field.
void expectRowsOf(const Table& table, const nlohmann::json& json, const std::string& dataFile) {
    const std::string bytes = readText(dataFile);
    // A failed ASSERT returns from this helper only, and the calling test carries on with its next
    // table.
    ASSERT_FALSE(bytes.empty()) << dataFile;
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    // Rows are shared state of the loader class, and an earlier call that stopped at an ASSERT may
    // have left some behind. Clearing first makes the count below speak for this file alone.
    table.clear();
    table.load(in);
    // Together these two checks pin the size of the file to what the loader consumes: an overrun
    // means the loader wanted more bytes than were packed, and leftover bytes mean it wanted
    // fewer.
    EXPECT_FALSE(in.isOverrun());
    EXPECT_EQ(in.available(), 0);

    const auto& rows = table.rows();
    // Has to stop here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), json["rows"].size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& expected = json["rows"][i];
        SCOPED_TRACE("rows[" + std::to_string(i) + "]");
        EXPECT_EQ(rows[i]->getId(), expected["id"].get<int>());
        for (const TableLayout::Field& field : table.layout()) {
            SCOPED_TRACE(field.key);
            switch (field.type) {
                case TableLayout::INT:
                    EXPECT_EQ(rows[i]->getInt(field.key), expected[field.key].get<int>());
                    break;
                case TableLayout::FLOAT:
                    // Compared exactly, without a tolerance: the expected side narrows the JSON
                    // number to float, so 0.99 must come back as the very float that 0.99 narrows
                    // to.
                    EXPECT_EQ(rows[i]->getFloat(field.key), expected[field.key].get<float>());
                    break;
                case TableLayout::STRING:
                    EXPECT_EQ(rows[i]->getString(field.key), expected[field.key].get<std::string>());
                    break;
            }
        }
    }
    table.clear();
    EXPECT_TRUE(table.rows().empty());
}

TEST(Tablepack, RowsComeBackThroughTheGamesLoaders) {
    const std::string dir = scratch("round-trip");
    const std::string sources[] = {
        R"({"table": "map", "rows": [
             {"id": 1, "x": 120, "y": -40, "name": "Stage 1", "spriteID": 3, "lock": "", "next": 2,
              "dataID": 7},
             {"id": 2147483647, "x": -2147483648, "y": 0, "name": "", "spriteID": 0, "lock": "stage 1",
              "next": 0, "dataID": -1}]})",
        R"({"table": "item", "rows": [
             {"id": 4, "name": "Hammer", "spriteID": 9, "gem1": 10, "gem2": 25, "info": "Breaks one block."},
             {"id": 5, "name": "B\u00e4r \u2605", "spriteID": 1, "gem1": 0, "gem2": -5, "info": ""}]})",
        R"({"table": "gold", "rows": [
             {"id": 1, "name": "Pouch", "gold": 60, "rmb": 0.99},
             {"id": 2, "name": "Chest", "gold": 700, "rmb": 60},
             {"id": 3, "name": "Free", "gold": 0, "rmb": -1.5e-3}]})",
    };
    for (size_t t = 0; t < std::size(kTables); ++t) {
        const Table& table = kTables[t];
        SCOPED_TRACE(table.name);
        const std::string json = dir + "/" + table.name + ".json";
        // Into a folder that does not exist yet: the tool makes it.
        const std::string data = dir + "/data/" + table.name + ".data";
        writeText(json, sources[t]);
        const ToolRun run = runTool(toolPath("tablepack"), {json, data});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        expectRowsOf(table, nlohmann::json::parse(sources[t]), data);

        // No rows is a table too: a count of zero and nothing else.
        writeText(json, std::string(R"({"table": ")") + table.name + R"(", "rows": []})");
        // Packs over the file from the step above, so finding exactly four bytes also shows that
        // the old rows were replaced and not merely overwritten at the front.
        ASSERT_EQ(runTool(toolPath("tablepack"), {json, data}).status, 0);
        EXPECT_EQ(readText(data), std::string(4, '\0'));
    }
}

// Runs no tool: it compares what the build already packaged with the sources in the tree, so a
// package left behind by an edited source fails here.
TEST(Tablepack, PackagedTablesHoldTheRowsOfTheirSources) {
    const std::string root = QUARVEL_SOURCE_DIR;
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        const nlohmann::json json =
            nlohmann::json::parse(readText(root + "/assets/data/" + table.name + ".json"));
        // An empty table would pass the row comparison without comparing anything.
        EXPECT_GT(json["rows"].size(), 0u);
        expectRowsOf(table, json, std::string(QUARVEL_BINARY_DIR) + "/res/base/data/" + table.name + ".data");
    }
}

// Rows must stand in playing order: each "next" is the id of the row below it, and 0 ends the
// chain. Ids 1, 2, 3 therefore need "next" values 2, 3, 0.
TEST(Tablepack, StagesLeadFromOneToTheNextAndEndAtTheLast) {
    const std::string root = QUARVEL_SOURCE_DIR;
    const nlohmann::json rows = nlohmann::json::parse(readText(root + "/assets/data/map.json"))["rows"];
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["next"], rows[i + 1]["id"]) << "rows[" << i << "]";
    }
    EXPECT_EQ(rows.back()["next"], 0);
}

TEST(Tablepack, MistakesNameTheFileAndTheFieldAndWriteNothing) {
    const std::string dir = scratch("mistakes");
    // Leaves out the opening brace and the closing "]}", which each case adds, so that a case can
    // break the text around the rows too.
    const std::string map = R"("table": "map", "rows": [)";
    const std::string stage =
        R"({"id": 1, "x": 1, "y": 2, "name": "Stage", "spriteID": 1, "lock": "", "next": 2, "dataID": 1})";
    // Differs from the first stage only in its id, so two good rows can precede a bad one without
    // tripping the repeated-id check.
    const std::string stage2 =
        R"({"id": 2, "x": 1, "y": 2, "name": "Stage", "spriteID": 1, "lock": "", "next": 2, "dataID": 1})";
    struct Case {
        const char* what;
        std::string json;
        std::string says;            // right after "<file>: "
        const char* also = nullptr;  // anywhere after it
    };
    const Case cases[] = {
        {"broken JSON", "{\n" + map + "\n  " + stage + ",,\n]}", "not valid JSON", "line 3, column"},
        {"wrong type",
         "{" + map + stage + "," + stage2 + R"(, {"id": 3, "x": 1, "y": 2, "name": "S", )" +
             R"("spriteID": "one", "lock": "", "next": 2, "dataID": 1}]})",
         "rows[2].spriteID: expected a whole number"},
        {"fraction for a whole number",
         "{" + map + R"({"id": 1, "x": 1.5, "y": 2, "name": "S", "spriteID": 1, )" +
             R"("lock": "", "next": 2, "dataID": 1}]})",
         "rows[0].x: expected a whole number"},
        {"number for a string",
         "{" + map + R"({"id": 1, "x": 1, "y": 2, "name": 5, "spriteID": 1, )" +
             R"("lock": "", "next": 2, "dataID": 1}]})",
         "rows[0].name: expected a string"},
        {"missing field",
         "{" + map + R"({"id": 1, "x": 1, "y": 2, "name": "S", "spriteID": 1, "lock": "", )" +
             R"("next": 2}]})",
         "rows[0].dataID: missing"},
        {"missing id", R"({"table": "gold", "rows": [{"name": "Pouch", "gold": 60, "rmb": 6}]})",
         "rows[0].id: missing"},
        {"string for a float",
         R"({"table": "gold", "rows": [{"id": 1, "name": "P", "gold": 6, "rmb": "6"}]})",
         "rows[0].rmb: expected a number"},
        {"unknown key",
         "{" + map + stage + R"(, {"id": 2, "x": 1, "y": 2, "name": "S", "spriteId": 1, )" +
             R"("spriteID": 1, "lock": "", "next": 2, "dataID": 1}]})",
         "rows[1].spriteId: unknown key; the keys here are id, x, y, name, spriteID"},
        {"unknown top-level key", "{" + map + stage + R"(], "row": []})",
         "row: unknown key; the keys here are table, rows"},
        {"unknown table", R"({"table": "maps", "rows": []})", "table: \"maps\" is not a table"},
        {"no rows", R"({"table": "item"})", "rows: missing"},
        {"rows not an array", R"({"table": "item", "rows": {}})", "rows: expected an array"},
        {"row not an object", "{" + map + stage + ", 7]}", "rows[1]: expected an object"},
        {"repeated id", "{" + map + stage + "," + stage + "]}", "rows[1].id: 1 is the id of rows[0] already"},
        {"id out of range",
         "{" + map + R"({"id": 2147483648, "x": 1, "y": 2, "name": "S", "spriteID": 1, )" +
             R"("lock": "", "next": 2, "dataID": 1}]})",
         "rows[0].id: out of range"},
        {"string too long for the file",
         std::string(R"({"table": "item", "rows": [{"id": 1, "name": "N", "spriteID": 1, )") +
             R"("gem1": 1, "gem2": 2, "info": ")" + std::string(32768, 'a') + R"("}]})",
         "rows[0].info: longer than 32767 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string json = dir + "/table.json";
        const std::string data = dir + "/table.data";
        writeText(json, c.json);
        // All cases share one output path, so the file is removed first to make the check at the
        // end of the loop about this run.
        std::remove(data.c_str());
        const ToolRun run = runTool(toolPath("tablepack"), {json, data});
        EXPECT_EQ(run.status, 1) << run.output;
        // Searching for one joined string requires the tool's name, the path and the message to
        // stand directly next to each other.
        EXPECT_NE(run.output.find("tablepack: " + json + ": " + c.says), std::string::npos) << run.output;
        // Null in the cases that expect nothing more, and find() must not be given a null pointer.
        if (c.also) {
            EXPECT_NE(run.output.find(c.also), std::string::npos) << run.output;
        }
        EXPECT_FALSE(std::ifstream(data).good());
    }
}

TEST(Tablepack, HelpListsTheTablesAndArgumentsAreChecked) {
    const ToolRun help = runTool(toolPath("tablepack"), {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* line : {"usage: tablepack IN.json OUT.data", "map:", "item:", "gold:"}) {
        EXPECT_NE(help.output.find(line), std::string::npos) << help.output;
    }
    // Two arguments pass the count check, so this run gets as far as reading the input and ends
    // with 1, the status for bad input. The single argument below ends with 2, the status for
    // wrong usage.
    const ToolRun missing = runTool(toolPath("tablepack"), {"/nonexistent/table.json", "/tmp/unused.data"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("/nonexistent/table.json: cannot be read"), std::string::npos)
        << missing.output;
    EXPECT_EQ(runTool(toolPath("tablepack"), {"only-one.json"}).status, 2);
}

}  // namespace
