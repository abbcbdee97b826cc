// The key-value settings store: string values by key, made durable by flush(). Values are arbitrary bytes
// (the game stores base64 text with CR LF in it).
#pragma once

#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::string getString(const std::string& key, const std::string& fallback) const = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    // Durable when it returns: a crash right after leaves the new values, a crash during it the old ones.
    virtual bool flush() = 0;

    // The store in use; an empty in-memory store until the host installs one.
    static SettingsStore& current();
    // Not owned; nullptr goes back to the in-memory store.
    static void install(SettingsStore* store);
};

// Keeps its values in memory only: the default store, and the one unit tests use.
class MemorySettingsStore : public SettingsStore {
public:
    std::string getString(const std::string& key, const std::string& fallback) const override;
    void setString(const std::string& key, const std::string& value) override;
    bool flush() override { return true; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace engine
