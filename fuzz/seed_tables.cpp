// Writes the seed corpus of fuzz_tables into the folder given: each table whole, empty, cut inside a row
// and with a row count far beyond its bytes, all made with TableWriter.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "data/StageEXC.h"
#include "data/TableWriter.h"

namespace {

// Every number follows from the id, so rows are told apart easily: id 2 gives x 80, y -2, spriteID
// 102 and next 3. The negative y and dataID put signed values in the table.
PIMap stageRow(const int id, const char* name, const char* lock) {
    PIMap row(id);
    row.put("x", id * 40);
    row.put("y", -id);
    row.put("name", name);
    row.put("spriteID", id + 100);
    row.put("lock", lock);
    row.put("next", id + 1);
    row.put("dataID", -1);
    return row;
}

// id 2 gives gem1 60, while gem2 stays at -5 in each row.
PIMap itemRow(const int id, const char* name, const char* info) {
    PIMap row(id);
    row.put("name", name);
    row.put("spriteID", id);
    row.put("gem1", 30 * id);
    row.put("gem2", -5);
    row.put("info", info);
    return row;
}

// The amount is a float, unlike the numbers in the other two tables; id 3 gives gold 300.
PIMap goldRow(const int id, const char* name, const float amount) {
    PIMap row(id);
    row.put("name", name);
    row.put("gold", 100 * id);
    row.put("rmb", amount);
    return row;
}

bool save(const std::filesystem::path& folder, const std::string& name, const std::vector<char>& bytes) {
    // If the file cannot be opened the stream is already in a failed state, the write does nothing
    // and the result is false.
    std::ofstream file(folder / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The table whole, empty, cut in its last row, and its first row under a count of 2 billion.
bool saveVariants(const std::filesystem::path& folder, const std::string& name, const TableWriter& writer,
                  const TableWriter& firstRow) {
    const std::vector<char> whole = writer.getBytes();
    std::vector<char> claimed = firstRow.getBytes();
    OutputStream count;
    count.writeInt(2000000000);
    // A table begins with its row count, so these four bytes replace the count of 1 and leave the
    // row behind it untouched. The table must hold at least four bytes, which is why it is made
    // from a writer with a row in it.
    count.getBuf(claimed.data(), 4);
    // The empty table is just a count of zero. The cut one lacks its last 3 bytes, so its count
    // still promises the full number of rows. The chain stops at the first file that fails.
    return save(folder, name + "_whole", whole) && save(folder, name + "_empty", {0, 0, 0, 0}) &&
           save(folder, name + "_cut", std::vector<char>(whole.begin(), whole.end() - 3)) &&
           save(folder, name + "_claimed", claimed);
}

}  // namespace

// Exits with 2 for a wrong number of arguments, 1 when the folder or a seed cannot be written, and
// 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // With an error code the call reports a failure instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }

    TableWriter stages(StageEXC::getLayout());
    // Each table has a second writer holding its first row alone, from which saveVariants makes
    // the seed with the false count.
    TableWriter firstStage(StageEXC::getLayout());
    firstStage.add(stageRow(1, "Meadow", ""));
    stages.add(stageRow(1, "Meadow", ""));
    stages.add(stageRow(2, "", "1"));
    // The three rows differ in their lock text: empty, a single number, and two numbers joined by
    // a colon.
    stages.add(stageRow(3, "Ridge", "2:1500"));

    TableWriter items(ItemEXC::getLayout());
    TableWriter firstItem(ItemEXC::getLayout());
    firstItem.add(itemRow(1, "Hammer", "Breaks one block"));
    items.add(itemRow(1, "Hammer", "Breaks one block"));
    items.add(itemRow(2, "", ""));

    TableWriter golds(GoldEXC::getLayout());
    TableWriter firstGold(GoldEXC::getLayout());
    firstGold.add(goldRow(1, "Pouch", 1.5f));
    golds.add(goldRow(1, "Pouch", 1.5f));
    // Negative zero equals 0 in a comparison but has its sign bit set, so its bytes differ from
    // those of plain zero.
    golds.add(goldRow(2, "", -0.0f));
    golds.add(goldRow(3, "Chest", 30.0f));

    const bool saved = saveVariants(folder, "stage", stages, firstStage) &&
                       saveVariants(folder, "item", items, firstItem) &&
                       saveVariants(folder, "gold", golds, firstGold);
    if (!saved) {
        std::fprintf(stderr, "%s: cannot write the seeds\n", argv[1]);
        return 1;
    }
    return 0;
}
