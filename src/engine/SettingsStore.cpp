/*
 * Keeps one process-wide pointer to the settings store in use, and falls back to a map in memory
 * while that pointer is null.
 */
#include "engine/SettingsStore.h"

namespace engine {

namespace {

SettingsStore*& installed() {
    static SettingsStore* store = nullptr;
    return store;
}

MemorySettingsStore& fallbackStore() {
    // Installing another store neither clears this one nor copies its values across.
    static MemorySettingsStore store;
    return store;
}

}  // namespace

SettingsStore& SettingsStore::current() {
    return installed() ? *installed() : fallbackStore();
}

void SettingsStore::install(SettingsStore* store) {
    installed() = store;
}

std::string MemorySettingsStore::getString(const std::string& key, const std::string& fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

void MemorySettingsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

}  // namespace engine
