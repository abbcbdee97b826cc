/*
 * Saving turns a stream's bytes into base64 text, because the settings store is given strings and
 * a record can hold zero bytes; loading reverses it into an InputStream.
 */
#include "data/RMSControl.h"

#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"
#include "engine/SettingsStore.h"

namespace {

// A missing name comes back as "", which is what isHave tests for.
std::string stored(const char* name) {
    return engine::SettingsStore::current().getString(name, "");
}

}  // namespace

void RMSControl::save(const char* name, const OutputStream& data) {
    const int n = data.getSize();
    std::vector<char> bytes(static_cast<size_t>(n));
    data.getBuf(bytes.data(), static_cast<unsigned>(n));
    const std::string text = ZBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), n);
    engine::SettingsStore& store = engine::SettingsStore::current();
    store.setString(name, text);
    store.flush();
}

void RMSControl::load(const char* name, InputStream& into) {
    const std::string text = stored(name);
    int count = 0;
    const std::string bytes = ZBase64::Decode(text.data(), static_cast<int>(text.size()), count);
    // The decoded length is passed along, since a zero byte inside the record does not end it.
    into.open(bytes.data(), count);
}

bool RMSControl::isHave(const char* name) {
    return !stored(name).empty();
}
