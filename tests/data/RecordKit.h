// Shared by the player-record tests: a settings store that notes every write and flush, the records' raw
// bytes in and out of it, byte strings built field by field, and the records back in their launch state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/InputStream.h"
#include "data/LifeDB.h"
#include "data/OutputStream.h"
#include "data/PopDB.h"
#include "data/RMSControl.h"
#include "data/UserDB.h"
#include "engine/SettingsStore.h"
#include "support/TestWorld.h"

namespace recordkit {

using Bytes = std::vector<unsigned char>;

// Account ids of the shape the server makes, 32 lowercase hex digits.
inline const std::string kAccount = "6f1c0e2a9b4d43e8a7c5d1f09e3b2a7c";
inline const std::string kOtherAccount = "0b9e4c71d2a85f3e6c1047ab9d28e5f0";

class RecordingStore : public engine::MemorySettingsStore {
public:
    void setString(const std::string& key, const std::string& value) override {
        written.push_back(key);
        MemorySettingsStore::setString(key, value);
    }
    bool flush() override {
        ++flushes;
        return true;
    }
    void forget() {
        written.clear();
        flushes = 0;
    }

    std::vector<std::string> written;
    int flushes = 0;
};

// A record's bytes, written field by field as the records write them.
class Writer {
public:
    Writer& i(const int v) {
        out_.writeInt(v);
        return *this;
    }
    Writer& b(const bool v) {
        out_.writeBool(v ? 1 : 0);
        return *this;
    }
    Writer& s(const std::string& v) {
        out_.writeUTF(v);
        return *this;
    }
    Bytes bytes() const {
        std::vector<char> raw(static_cast<size_t>(out_.getSize()));
        out_.getBuf(raw.data(), static_cast<unsigned>(raw.size()));
        return Bytes(raw.begin(), raw.end());
    }

private:
    OutputStream out_;
};

inline Bytes storedBytes(const char* key) {
    InputStream in;
    RMSControl::load(key, in);
    const std::unique_ptr<char[]> block(in.readBuf(in.getSize()));
    return block ? Bytes(block.get(), block.get() + in.getSize()) : Bytes();
}

inline void storeBytes(const char* key, const Bytes& bytes) {
    OutputStream out;
    out.writeBuf(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    RMSControl::save(key, out);
}

// The static values before any record is loaded, as at a relaunch.
inline void launchState() {
    testworld::resetRecords();
}

// The records need no engine: the world only resets the statics, and the store is the test's.
class RecordTest : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        return options;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        engine::SettingsStore::install(&store);
    }
    void TearDown() override {
        WorldTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    RecordingStore store;
};

}  // namespace recordkit
