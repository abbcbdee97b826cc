/*
 * Checks how RMSControl keeps a byte record as text under a key in the settings store, encoding it
 * as base64 on save and decoding it on load. The fixture installs a memory store that counts
 * flushes, so the tests can look at the stored text, plant text of their own and see that a save
 * is flushed.
 */
#include "data/RMSControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "engine/SettingsStore.h"

namespace {

class CountingStore : public engine::MemorySettingsStore {
public:
    bool flush() override {
        ++flushes;
        return true;
    }
    int flushes = 0;
};

class RMSControlTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SettingsStore::install(&store_); }
    // Takes the pointer out before the member store_ is destroyed with the fixture.
    void TearDown() override { engine::SettingsStore::install(nullptr); }

    static OutputStream recordOf(int n) {
        OutputStream out;
        for (int i = 0; i < n; ++i) {
            out.writeChar(i * 7 + 3);
        }
        return out;
    }
    static std::vector<unsigned char> loaded(const char* name) {
        InputStream in;
        RMSControl::load(name, in);
        // The array from readBuf belongs to the caller, so it is held by a unique_ptr that frees
        // it with delete[].
        const std::unique_ptr<char[]> bytes(in.readBuf(in.getSize()));
        return std::vector<unsigned char>(bytes.get(), bytes.get() + in.getSize());
    }
    static std::vector<unsigned char> bytesOf(const OutputStream& out) {
        std::vector<char> bytes(static_cast<size_t>(out.getSize()));
        out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }

    CountingStore store_;
};

}  // namespace

TEST_F(RMSControlTest, StoresRecordsAsLineBrokenBase64AndLoadsThemBack) {
    // 60 bytes: 80 characters broken after the 76th; 57 bytes: one full line ending in CR LF.
    struct Case {
        int bytes;
        size_t textLength;
        size_t lineBreakAt;
    };
    for (const Case c : {Case{60, 82, 76}, {57, 78, 76}, {3, 4, std::string::npos}}) {
        SCOPED_TRACE(c.bytes);
        const OutputStream record = recordOf(c.bytes);
        RMSControl::save("pop_db", record);
        const std::string text = store_.getString("pop_db", "");
        EXPECT_EQ(text.size(), c.textLength);
        // Searching from both ends and finding the same position shows that there is exactly one
        // line break, or none for the 3-byte record.
        EXPECT_EQ(text.find("\r\n"), c.lineBreakAt);
        EXPECT_EQ(text.rfind("\r\n"), c.lineBreakAt);
        EXPECT_EQ(loaded("pop_db"), bytesOf(record));
    }
}

TEST_F(RMSControlTest, EverySaveIsFlushed) {
    RMSControl::save("l_db", recordOf(4));
    RMSControl::save("l_db", recordOf(0));
    EXPECT_EQ(store_.flushes, 2);
}

TEST_F(RMSControlTest, IsHaveOnlyForNonEmptyRecords) {
    EXPECT_FALSE(RMSControl::isHave("user_db"));
    EXPECT_TRUE(loaded("user_db").empty());

    RMSControl::save("user_db", recordOf(0));
    // Saving an empty record does not make it present: to isHave it looks the same as a key that
    // was never written.
    EXPECT_FALSE(RMSControl::isHave("user_db"));

    RMSControl::save("user_db", recordOf(1));
    EXPECT_TRUE(RMSControl::isHave("user_db"));
    EXPECT_FALSE(RMSControl::isHave("user_db2"));
}

TEST_F(RMSControlTest, DamagedStoredTextLoadsOnlyWhatItHolds) {
    // "AAAB" gives 00 00 01 and the line break is skipped. The three characters "Zm9" carry 18
    // bits, enough for the two bytes of "fo"; the 2 bits left over are dropped.
    store_.setString("note_db", "AAAB\r\nZm9");
    EXPECT_EQ(loaded("note_db"), (std::vector<unsigned char>{0x00, 0x00, 0x01, 'f', 'o'}));
}
