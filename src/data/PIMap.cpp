/*
 * Entries sit in a list in the order they were put; each put appends one and fills a single slot,
 * and each getter scans from the front for the first match.
 */
#include "data/PIMap.h"

PIEntry& PIMap::append(const std::string& key) {
    entries_.push_back(std::make_unique<PIEntry>());
    // The entry has its own heap allocation, so this reference does not depend on where the vector
    // keeps its pointers.
    PIEntry& entry = *entries_.back();
    entry.key = key;
    return entry;
}

const PIEntry* PIMap::find(const std::string& key) const {
    for (const std::unique_ptr<PIEntry>& entry : entries_) {
        if (entry->key == key) {
            return entry.get();
        }
    }
    return nullptr;
}

void PIMap::put(const std::string& key, const int v) {
    append(key).intValue = v;
}

void PIMap::put(const std::string& key, const float v) {
    append(key).floatValue = v;
}

void PIMap::put(const std::string& key, const char* v) {
    // Assigning a null pointer to a std::string is undefined, hence the test.
    append(key).stringValue = v ? v : "";
}

void PIMap::put(const std::string& key, const std::string& v) {
    append(key).stringValue = v;
}

int PIMap::getInt(const std::string& key) const {
    const PIEntry* entry = find(key);
    return entry ? entry->intValue : 0;
}

float PIMap::getFloat(const std::string& key) const {
    const PIEntry* entry = find(key);
    return entry ? entry->floatValue : 0.0f;
}

std::string PIMap::getString(const std::string& key) const {
    const PIEntry* entry = find(key);
    return entry ? entry->stringValue : std::string();
}
