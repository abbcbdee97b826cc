/*
 * Checks three data tables, map, item and gold, through their binary files. Sample rows spelled
 * out by hand are turned into bytes here and compared with what TableWriter makes of the same
 * rows; the files are then put in a scratch folder and read back through each table's static load.
 * A file is a four-byte row count, then for each row its id and its fields in layout order. Loaded
 * rows live in static lists and a load appends to them, so tests that load one table under many
 * conditions call clearTables between cases.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/GoldEXC.h"
#include "data/InputStream.h"
#include "data/ItemEXC.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "data/StageEXC.h"
#include "data/TableLayout.h"
#include "data/TableWriter.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/TestWorld.h"

namespace {

using Bytes = std::vector<char>;
using Rows = std::vector<std::unique_ptr<PIMap>>;

// One field as the file holds it. The keys, types and order below are written out by hand, so that the
// tables' own layouts are checked against them rather than against themselves.
struct Value {
    std::string key;
    // Decides which of the three value fields below goes into the file. The other two stay at 0,
    // 0.0f or empty, and expectRows checks that the loaded entry has them so as well.
    TableLayout::Type type;
    int intValue;
    float floatValue;
    std::string text;
};
// I, F and S fill the unused slots with their defaults, because every slot of an entry is compared
// after a load.
Value I(const char* key, int v) {
    return {key, TableLayout::INT, v, 0.0f, ""};
}
Value F(const char* key, float v) {
    return {key, TableLayout::FLOAT, 0, v, ""};
}
Value S(const char* key, const std::string& v) {
    return {key, TableLayout::STRING, 0, 0.0f, v};
}
// The id stands apart from the values because it comes first in each row and is not one of the
// map's entries.
struct Row {
    int id;
    std::vector<Value> values;
};

// One table class reduced to its static functions, so that a test can loop over all three without
// a common base class.
struct Table {
    const char* path;
    // GoldEXC::load is also called with an InputStream; this pointer type selects the overload
    // that takes a path.
    void (*load)(const char*);
    const Rows& (*dataList)();
    const TableLayout& (*layout)();
    // Must hold at least one row: tests take the first row for its keys and types, or as a one-row
    // file.
    std::vector<Row> sample;
};

// The samples sit on the edges of each type: INT_MIN and INT_MAX, empty and non-ASCII strings, a
// negative id, -0.0f, and 6.0e-39f, which is below the smallest normal float (about 1.18e-38) and
// so would be lost if small values were flushed to zero.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"base/data/map.data",
         StageEXC::load,
         StageEXC::getDataList,
         StageEXC::getLayout,
         {
             {1,
              {I("x", 120), I("y", -40), S("name", "森林"), I("spriteID", 3), S("lock", ""), I("next", 2),
               I("dataID", -1)}},
             {2,
              {I("x", 0), I("y", INT_MIN), S("name", ""), I("spriteID", INT_MAX), S("lock", "1:500"),
               I("next", 0), I("dataID", 7)}},
             {-9,
              {I("x", -1), I("y", 1), S("name", "Ash"), I("spriteID", 0), S("lock", "x"), I("next", -9),
               I("dataID", 0)}},
         }},
        {"base/data/item.data",
         ItemEXC::load,
         ItemEXC::getDataList,
         ItemEXC::getLayout,
         {
             {10, {S("name", "Hammer"), I("spriteID", 4), I("gem1", 30), I("gem2", -30), S("info", "")}},
             {11,
              {S("name", ""), I("spriteID", -2), I("gem1", 0), I("gem2", INT_MIN), S("info", "Pops a row")}},
         }},
        {"base/data/gold.data",
         GoldEXC::load,
         GoldEXC::getDataList,
         GoldEXC::getLayout,
         {
             {1, {S("name", "Small"), I("gold", 100), F("rmb", 1.5f)}},
             {2, {S("name", ""), I("gold", -1), F("rmb", -0.0f)}},
             {3, {S("name", "Chest"), I("gold", INT_MAX), F("rmb", 6.0e-39f)}},
         }},
    };
    return all;
}

// Empties all three lists, whichever table a test is looping over, so that the next size check
// counts the rows of one load.
void clearTables() {
    StageEXC::clear();
    ItemEXC::clear();
    GoldEXC::clear();
}

// Follows the order of row.values and never asks the table's layout. Two fields swapped in a
// layout therefore show up as different bytes.
void writeRow(const Row& row, OutputStream& out) {
    out.writeInt(row.id);
    for (const Value& v : row.values) {
        switch (v.type) {
            case TableLayout::INT:
                out.writeInt(v.intValue);
                break;
            case TableLayout::FLOAT:
                out.writeFloat(v.floatValue);
                break;
            case TableLayout::STRING:
                out.writeUTF(v.text);
                break;
        }
    }
}

Bytes bytesOf(const OutputStream& out) {
    Bytes bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// The file as its layout describes it, with any row count in front.
Bytes fileOf(const std::vector<Row>& rows, const int count) {
    OutputStream out;
    // Written as given, even when it is negative or larger than the rows that follow; the row
    // count tests depend on being able to state a wrong one.
    out.writeInt(count);
    for (const Row& row : rows) {
        writeRow(row, out);
    }
    return bytesOf(out);
}

Bytes fileOf(const std::vector<Row>& rows) {
    return fileOf(rows, static_cast<int>(rows.size()));
}

// The same row as the writer takes it. The type picks the put overload, so an INT field lands in
// the int slot and a FLOAT field in the float slot.
PIMap mapOf(const Row& row) {
    PIMap map(row.id);
    for (const Value& v : row.values) {
        switch (v.type) {
            case TableLayout::INT:
                map.put(v.key, v.intValue);
                break;
            case TableLayout::FLOAT:
                map.put(v.key, v.floatValue);
                break;
            case TableLayout::STRING:
                map.put(v.key, v.text);
                break;
        }
    }
    return map;
}

// Floats are compared as bit patterns because == calls -0.0f and 0.0f equal, while their bits are
// 0x80000000 and 0. The memcpy reads the bits without breaking the aliasing rules.
unsigned floatBits(const float f) {
    unsigned bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Each loaded row holds exactly the fields of `expected`, in file order, each in the slot of its type.
void expectRows(const Rows& rows, const size_t from, const std::vector<Row>& expected) {
    // Keeps the indexing below in range. More rows than expected are accepted here, so callers
    // check the exact size themselves. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_GE(rows.size(), from + expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(from + r));
        const PIMap& map = *rows[from + r];
        const Row& row = expected[r];
        EXPECT_EQ(map.getId(), row.id);
        // An ASSERT, since the loop below indexes the entries by the expected row's length.
        ASSERT_EQ(map.getEntries().size(), row.values.size());
        for (size_t k = 0; k < row.values.size(); ++k) {
            const Value& v = row.values[k];
            const PIEntry& entry = *map.getEntries()[k];
            EXPECT_EQ(entry.key, v.key);
            EXPECT_EQ(entry.intValue, v.intValue) << v.key;
            EXPECT_EQ(floatBits(entry.floatValue), floatBits(v.floatValue)) << v.key;
            EXPECT_EQ(entry.stringValue, v.text) << v.key;
        }
    }
}

// Table files in a scratch resource root of the test's own; no engine.
class TablesFile : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        options.resources = root_.string();
        return options;
    }
    void SetUp() override {
        // Set ahead of the base class's SetUp, because worldOptions hands root_ on as the resource
        // root and an empty path would point elsewhere.
        root_ = std::filesystem::path(QUARVEL_BINARY_DIR) / "TablesFile";
        std::filesystem::create_directories(root_ / "base" / "data");
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        // The sink captures this, so it must not outlive the fixture; TearDown takes it out first.
        // Only the line's text is kept, not the first argument.
        engine::Log::setSink([this](const std::string&, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(nullptr);
        WorldTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    // Opening with "wb" truncates, so a shorter case leaves no bytes of a longer one written to
    // the same path before it.
    void writeFile(const std::string& name, const Bytes& bytes) {
        FILE* file = std::fopen((root_ / name).string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // An empty vector may have no storage, and fwrite must not be handed a null pointer.
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        }
        std::fclose(file);
    }

    std::filesystem::path root_;
    std::vector<std::string> log_;
};

}  // namespace

TEST(TableWriter, WritesTheCountThenEachRowsFieldsInFileOrder) {
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.path);
        TableWriter writer(table.layout());
        // A writer without rows still gives a whole file: a count of zero in four bytes.
        EXPECT_EQ(writer.getBytes(), (Bytes{0, 0, 0, 0}));
        for (const Row& row : table.sample) {
            writer.add(mapOf(row));
        }
        EXPECT_EQ(writer.getRowCount(), static_cast<int>(table.sample.size()));
        EXPECT_EQ(writer.getBytes(), fileOf(table.sample));

        // Missing keys are written as the map reads them back, and keys outside the layout not at all.
        PIMap sparse(4);
        // The only key is one the layout lacks, so each field of the written row has to come from
        // a default.
        sparse.put("unknown", 99);
        TableWriter sparseWriter(table.layout());
        sparseWriter.add(sparse);
        // The sample row lends only its keys and types; the loop resets the values. For gold the
        // file is then 4 bytes of count, 4 of id, 2 for the empty string's length, 4 of gold and 4
        // of rmb, 18 in all.
        Row defaults{4, table.sample[0].values};
        for (Value& v : defaults.values) {
            v = Value{v.key, v.type, 0, 0.0f, ""};
        }
        EXPECT_EQ(sparseWriter.getBytes(), fileOf({defaults}));
    }
}

TEST(TableWriter, GoldAmountIsABigEndianSingle) {
    PIMap row(9);
    row.put("name", "ab");
    row.put("gold", 100);
    row.put("rmb", 1.5f);
    TableWriter writer(GoldEXC::getLayout());
    writer.add(row);
    // In order: count 1, id 9, a two-byte length of 2 with "ab", 100, and 1.5f, whose bits are
    // 0x3FC00000. The 0xC0 is a char literal because the value does not fit a signed char and
    // would be a narrowing error in the braces.
    const Bytes expected = {0, 0, 0, 1, 0, 0, 0, 9, 0, 2, 'a', 'b', 0, 0, 0, 100, 0x3F, '\xC0', 0, 0};
    EXPECT_EQ(writer.getBytes(), expected);

    InputStream in;
    in.open(expected.data(), static_cast<int>(expected.size()));
    GoldEXC::load(in);
    ASSERT_EQ(GoldEXC::getDataList().size(), 1u);
    const PIMap& loaded = *GoldEXC::getDataList()[0];
    EXPECT_EQ(loaded.getId(), 9);
    EXPECT_EQ(loaded.getString("name"), "ab");
    EXPECT_EQ(loaded.getInt("gold"), 100);
    EXPECT_EQ(loaded.getFloat("rmb"), 1.5f);
    // A plain TEST has no fixture to tidy up after it, and the row would stay in the static list
    // for a later test in the same process.
    GoldEXC::clear();
}

TEST_F(TablesFile, LoadReadsEveryRowInFileOrderUnderItsKeys) {
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.path);
        writeFile(table.path, fileOf(table.sample));
        table.load(table.path);
        EXPECT_EQ(table.dataList().size(), table.sample.size());
        expectRows(table.dataList(), 0, table.sample);
    }
    // expectRows looks at the entries directly; these three go through the getters by key, one for
    // each type.
    EXPECT_EQ(StageEXC::getDataList()[0]->getString("name"), "森林");
    EXPECT_EQ(ItemEXC::getDataList()[1]->getInt("gem2"), INT_MIN);
    EXPECT_EQ(GoldEXC::getDataList()[0]->getFloat("rmb"), 1.5f);
    // Whole files load without a word in the log.
    EXPECT_EQ(log_, std::vector<std::string>{});
}

TEST_F(TablesFile, WrittenFilesLoadBackAndASecondLoadAppendsASecondCopy) {
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.path);
        TableWriter writer(table.layout());
        for (const Row& row : table.sample) {
            writer.add(mapOf(row));
        }
        ASSERT_TRUE(writer.writeFile((root_ / table.path).string()));
        table.load(table.path);
        // Nothing is cleared in between, so the map table holds 6 rows after its 3 are loaded
        // twice, and the second copy starts at index 3.
        table.load(table.path);
        EXPECT_EQ(table.dataList().size(), 2 * table.sample.size());
        expectRows(table.dataList(), 0, table.sample);
        expectRows(table.dataList(), table.sample.size(), table.sample);
    }
    // writeFile does not make missing folders; it reports the failure by returning false.
    EXPECT_FALSE(TableWriter(GoldEXC::getLayout()).writeFile((root_ / "no/such/dir/gold.data").string()));
}

TEST_F(TablesFile, RowCountsAreTrustedOnlyAsFarAsTheBytesGo) {
    for (const Table& table : tables()) {
        const std::vector<Row>& sample = table.sample;
        const std::vector<Row> first(sample.begin(), sample.begin() + 1);
        struct Case {
            const char* what;
            Bytes bytes;
            size_t rows;
        };
        // Both the count and the bytes limit the rows, and the smaller limit wins. Over three map
        // rows a count of 1 gives 1 row and INT_MAX gives 3, while zero or a negative count gives
        // none even with rows behind it.
        const Case cases[] = {
            {"count 0", fileOf({}), 0},
            {"count 0 with rows behind it", fileOf(sample, 0), 0},
            {"negative count", fileOf(sample, -1), 0},
            {"most negative count", fileOf(sample, INT_MIN), 0},
            {"count cut short", {0, 0, 0}, 0},
            {"count below the rows", fileOf(sample, 1), 1},
            {"count of 2 billion over one row", fileOf(first, 2000000000), 1},
            {"largest count over all rows", fileOf(sample, INT_MAX), sample.size()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(table.path) + ": " + c.what);
            clearTables();
            writeFile(table.path, c.bytes);
            table.load(table.path);
            EXPECT_EQ(table.dataList().size(), c.rows);
            expectRows(table.dataList(), 0, std::vector<Row>(sample.begin(), sample.begin() + c.rows));
        }
    }
}

TEST_F(TablesFile, ACutFileKeepsTheRowsThatAreWholeAndLogsItsPath) {
    for (const Table& table : tables()) {
        // Where each row ends in the whole file.
        std::vector<size_t> rowEnds;
        for (size_t n = 1; n <= table.sample.size(); ++n) {
            // The size of a file with only the first n rows is the offset where row n ends. For
            // gold these are 23, 37 and 56.
            rowEnds.push_back(
                fileOf(std::vector<Row>(table.sample.begin(), table.sample.begin() + n)).size());
        }
        const Bytes whole = fileOf(table.sample);
        // The full length is left out, so each file in the loop is short by at least one byte and
        // has to log exactly one line.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(std::string(table.path) + " cut to " + std::to_string(cut));
            clearTables();
            log_.clear();
            writeFile(table.path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            table.load(table.path);
            size_t wholeRows = 0;
            // A row counts once its last byte is inside the cut. For gold, a cut at 22 keeps 0
            // rows, at 23 one, and at 36 still one.
            while (wholeRows < rowEnds.size() && rowEnds[wholeRows] <= cut) {
                ++wholeRows;
            }
            EXPECT_EQ(table.dataList().size(), wholeRows);
            expectRows(table.dataList(), 0,
                       std::vector<Row>(table.sample.begin(), table.sample.begin() + wholeRows));
            ASSERT_EQ(log_.size(), 1u);
            // An empty file is reported like one that cannot be opened, with its full path. From
            // one byte on, the message gives the rows kept and the path as it was passed to load.
            const std::string expected =
                cut == 0 ? "open file error !：：" + engine::FileUtils::fullPathForFilename(table.path)
                         : "table cut short after " + std::to_string(wholeRows) + " rows: " + table.path;
            EXPECT_EQ(log_[0], expected);
        }
    }
}

TEST_F(TablesFile, AMissingFileGivesAnEmptyTable) {
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.path);
        log_.clear();
        table.load(table.path);
        // A null path is logged and adds no rows, just like a missing file, which makes two lines
        // for each table.
        table.load(nullptr);
        EXPECT_TRUE(table.dataList().empty());
        EXPECT_EQ(log_.size(), 2u);
        EXPECT_EQ(log_[0], "open file error !：：" + engine::FileUtils::fullPathForFilename(table.path));
    }
}
