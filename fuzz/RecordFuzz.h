// Shared by the record fuzz targets and their seed programs: an in-memory settings store holding one record
// made of the input, and the seeds written with the records' own savers.
//
// Input layout: one byte of mode, then the record. Mode bit 0 clear: the rest are the record's bytes,
// stored as base64 the way RMSControl saves them. Bit 0 set: the rest is stored as the text itself, so
// that text that is not base64 is tried too. Bit 1 picks the second key of a record class with two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/RMSControl.h"
#include "data/ZBase64.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace recordfuzz {

inline void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Installs a fresh store and silences the log (a damaged record logs a line on every input).
class Store {
public:
    Store() {
        engine::Log::setSink([](const std::string&, const std::string&) {});
        engine::SettingsStore::install(&store_);
    }
    ~Store() { engine::SettingsStore::install(nullptr); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Stores the input under `keys[mode bit 1]` (the only key when there is one).
    void put(const std::vector<const char*>& keys, const uint8_t* data, size_t size) {
        if (size == 0) {
            return;
        }
        const uint8_t mode = data[0];
        const char* const key = keys[(mode >> 1) % keys.size()];
        const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
        if (mode & 1) {
            store_.setString(key, rest);
        } else {
            store_.setString(key, ZBase64::Encode(reinterpret_cast<const unsigned char*>(rest.data()),
                                                  static_cast<int>(rest.size())));
        }
    }

    std::string text(const char* key) const { return store_.getString(key, ""); }

private:
    engine::MemorySettingsStore store_;
};

// The seeds of one record: what `save` stores under each key, as bytes (mode 0) and as text (mode 1), plus a
// few damaged forms of the same.
template <typename Folder>
void writeSeeds(const Folder& folder, const std::vector<const char*>& keys,
                const std::vector<std::function<void()>>& saves) {
    int n = 0;
    for (const std::function<void()>& save : saves) {
        engine::MemorySettingsStore store;
        engine::SettingsStore::install(&store);
        save();
        engine::SettingsStore::install(nullptr);
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::string text = store.getString(keys[k], "");
            int count = 0;
            const std::string bytes = ZBase64::Decode(text.data(), static_cast<int>(text.size()), count);
            const char mode = static_cast<char>(k << 1);
            folder.write("seed-" + std::to_string(n++), std::string(1, mode) + bytes);
            folder.write("seed-" + std::to_string(n++), std::string(1, static_cast<char>(mode | 1)) + text);
            folder.write("seed-" + std::to_string(n++), std::string(1, mode) + bytes.substr(0, 3));
            folder.write("seed-" + std::to_string(n++), std::string(1, static_cast<char>(mode | 1)) +
                                                            text.substr(0, text.size() / 2) + "*!");
        }
    }
}

}  // namespace recordfuzz
