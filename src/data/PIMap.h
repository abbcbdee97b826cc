// A string-keyed property map with typed values: one row of a data table, or a daily note. Used by the data
// tables (StageEXC, ItemEXC, GoldEXC, TableWriter), the note record and the note command.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One entry: only the slot of the type it was put with is meaningful; the others stay 0, 0.0 and "".
struct PIEntry {
    std::string key;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// Entries are never replaced or removed: a put of a key already there adds another entry behind it, and
// look-ups see the first. Maps are not copyable (they are handed around by pointer to their one owner);
// they can be moved.
class PIMap {
public:
    PIMap() = default;
    explicit PIMap(int id) : id_(id) {}
    PIMap(const PIMap&) = delete;
    PIMap& operator=(const PIMap&) = delete;
    PIMap(PIMap&&) = default;
    PIMap& operator=(PIMap&&) = default;

    void put(const std::string& key, int v);
    void put(const std::string& key, float v);
    // A null pointer is put as "".
    void put(const std::string& key, const char* v);
    void put(const std::string& key, const std::string& v);

    // The slot of that type of the first entry whose key is byte-for-byte `key`; 0, 0.0 or "" without one.
    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;

    int getId() const { return id_; }
    // In the order they were put.
    const std::vector<std::unique_ptr<PIEntry>>& getEntries() const { return entries_; }

private:
    PIEntry& append(const std::string& key);
    const PIEntry* find(const std::string& key) const;

    int id_ = 0;
    std::vector<std::unique_ptr<PIEntry>> entries_;
};
