// tablepack: compiles the JSON rows of a data table (assets/data/*.json) into the .data file the boot
// screen loads. Every field of the table is required and checked, and a key the table does not have is
// refused, so that a typo fails the build instead of packaging a zero.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/PIMap.h"
#include "data/StageEXC.h"
#include "data/TableLayout.h"
#include "data/TableWriter.h"

namespace {

const char* const kUsage =
    "usage: tablepack IN.json OUT.data\n"
    "Packages a data table. IN.json is {\"table\": \"map\" | \"item\" | \"gold\", \"rows\": [ROW, ...]};\n"
    "every ROW has an \"id\" (whole number) and exactly the fields of its table:\n"
    "  map:  x, y (whole numbers), name (string), spriteID (whole number), lock (string),\n"
    "        next, dataID (whole numbers)\n"
    "  item: name (string), spriteID, gem1, gem2 (whole numbers), info (string)\n"
    "  gold: name (string), gold (whole number), rmb (number)\n";

// The stream stores a string's length in 16 bits and cuts anything longer.
constexpr size_t kMaxStringBytes = 32767;

const TableLayout& layoutOf(const tools::Field& table) {
    const std::string name = table.asString();
    if (name == "map") {
        return StageEXC::getLayout();
    }
    if (name == "item") {
        return ItemEXC::getLayout();
    }
    if (name == "gold") {
        return GoldEXC::getLayout();
    }
    table.fail("\"" + name + "\" is not a table; expected \"map\", \"item\" or \"gold\"");
}

// The keys are few, so a plain search is all it takes; the message lists them, so that a typo shows its fix.
void refuseUnknownKeys(const tools::Field& object, const std::vector<std::string>& known) {
    if (!object.isObject()) {
        object.fail("expected an object");
    }
    for (const auto& entry : object.json().items()) {
        if (std::find(known.begin(), known.end(), entry.key()) == known.end()) {
            std::string list;
            for (const std::string& key : known) {
                list += (list.empty() ? "" : ", ") + key;
            }
            object[entry.key()].fail("unknown key; the keys here are " + list);
        }
    }
}

PIMap readRow(const tools::Field& row, const TableLayout& layout) {
    std::vector<std::string> known = {"id"};
    for (const TableLayout::Field& field : layout) {
        known.push_back(field.key);
    }
    refuseUnknownKeys(row, known);

    PIMap map(row["id"].asInt());
    for (const TableLayout::Field& field : layout) {
        const tools::Field value = row[field.key];
        switch (field.type) {
            case TableLayout::INT:
                map.put(field.key, value.asInt());
                break;
            case TableLayout::FLOAT:
                map.put(field.key, value.asFloat());
                break;
            case TableLayout::STRING: {
                const std::string text = value.asString();
                if (text.size() > kMaxStringBytes) {
                    value.fail("longer than " + std::to_string(kMaxStringBytes) + " bytes");
                }
                map.put(field.key, text);
                break;
            }
        }
    }
    return map;
}

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw tools::UsageError("expected IN.json OUT.data");
    }
    nlohmann::json storage;
    const tools::Field top = tools::Field::parseFile(args[0], storage);
    refuseUnknownKeys(top, {"table", "rows"});

    const TableLayout& layout = layoutOf(top["table"]);
    const tools::Field rows = top["rows"];
    TableWriter writer(layout);
    // A repeated id is almost always a row copied and not renumbered.
    std::map<int, std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PIMap row = readRow(rows[i], layout);
        const auto [earlier, isNew] = seen.emplace(row.getId(), rows[i].path());
        if (!isNew) {
            rows[i]["id"].fail(std::to_string(row.getId()) + " is the id of " + earlier->second + " already");
        }
        writer.add(row);
    }
    const std::vector<char> bytes = writer.getBytes();
    tools::writeFile(args[1], std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, pack);
}
