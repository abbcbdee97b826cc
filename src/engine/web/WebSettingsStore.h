// The settings store in the browser's local storage: all values in one item, written whole on flush, so a
// page closed at any moment keeps either the old values or the new ones. Local storage is written at once
// (IndexedDB would finish only after flush has returned). The item is outside input when read back: a
// damaged or foreign one is read as far as it is whole, and never past its end.
#pragma once

#include <map>
#include <string>

#include "engine/SettingsStore.h"

namespace engine {

class WebSettingsStore : public SettingsStore {
public:
    explicit WebSettingsStore(std::string itemName);

    std::string getString(const std::string& key, const std::string& fallback) const override;
    void setString(const std::string& key, const std::string& value) override;
    // False when the browser refuses the write (storage full or turned off); the values stay in memory.
    bool flush() override;

    // The item's bytes: "QS1", then for each key its length, the key, the value's length and the value,
    // lengths as 4 bytes, big-endian.
    static std::string serialize(const std::map<std::string, std::string>& values);
    // The entries of `bytes` up to the first that is not whole; false when not all of it was whole.
    static bool parse(const std::string& bytes, std::map<std::string, std::string>& values);

private:
    std::string itemName_;
    std::map<std::string, std::string> values_;
    std::string written_;  // what the item holds, so that an unchanged flush writes nothing
};

}  // namespace engine
