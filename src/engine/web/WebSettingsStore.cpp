#include "engine/web/WebSettingsStore.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* kTag = "settings";
constexpr char kMagic[] = "QS1";
constexpr size_t kMagicSize = 3;
// A value of the game is a few kilobytes; the item as a whole stays far below what browsers allow.
constexpr size_t kMaxItem = size_t{4} << 20;

// The item as bytes (one char per byte of a binary string), copied into memory the caller frees; null
// when there is no such item or storage is off.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(char*, quarvel_storage_read, (const char* nameText, int* size), {
    var text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(nameText));
    } catch (e) {
        err("settings: local storage cannot be read: " + e);
    }
    if (text === null) {
        return 0;
    }
    var bytes = _malloc(text.length + 1);
    if (!bytes) {
        return 0;
    }
    for (var i = 0; i < text.length; ++i) {
        HEAPU8[bytes + i] = text.charCodeAt(i) & 255;
    }
    HEAP32[size >> 2] = text.length;
    return bytes;
});
// clang-format on

// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, quarvel_storage_write, (const char* nameText, const char* bytes, int size), {
    var parts = [];
    for (var at = 0; at < size; at += 8192) {
        var end = Math.min(size, at + 8192);
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + at, bytes + end)));
    }
    try {
        window.localStorage.setItem(UTF8ToString(nameText), parts.join(""));
        return 1;
    } catch (e) {
        err("settings: local storage refuses the write: " + e);
        return 0;
    }
});
// clang-format on

void putLength(std::string& out, const size_t length) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((length >> shift) & 0xff));
    }
}

// The 4-byte length at `at`, if the bytes hold it and that many more after it.
bool takeField(const std::string& bytes, size_t& at, std::string& field) {
    if (bytes.size() - at < 4) {
        return false;
    }
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length = (length << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    at += 4;
    if (length > bytes.size() - at) {
        return false;
    }
    field.assign(bytes, at, length);
    at += length;
    return true;
}

}  // namespace

WebSettingsStore::WebSettingsStore(std::string itemName) : itemName_(std::move(itemName)) {
    int size = 0;
    char* const bytes = quarvel_storage_read(itemName_.c_str(), &size);
    if (bytes == nullptr) {
        return;
    }
    std::string item;
    if (size > 0 && static_cast<size_t>(size) <= kMaxItem) {
        item.assign(bytes, static_cast<size_t>(size));
    }
    std::free(bytes);
    if (!parse(item, values_)) {
        Log::write(kTag, "the stored settings are damaged; kept %zu whole entries", values_.size());
        return;
    }
    written_ = std::move(item);
}

std::string WebSettingsStore::getString(const std::string& key, const std::string& fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

void WebSettingsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

bool WebSettingsStore::flush() {
    std::string item = serialize(values_);
    if (item == written_) {
        return true;
    }
    if (item.size() > kMaxItem ||
        !quarvel_storage_write(itemName_.c_str(), item.data(), static_cast<int>(item.size()))) {
        return false;
    }
    written_ = std::move(item);
    return true;
}

std::string WebSettingsStore::serialize(const std::map<std::string, std::string>& values) {
    std::string out(kMagic, kMagicSize);
    for (const auto& [key, value] : values) {
        putLength(out, key.size());
        out += key;
        putLength(out, value.size());
        out += value;
    }
    return out;
}

bool WebSettingsStore::parse(const std::string& bytes, std::map<std::string, std::string>& values) {
    if (bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0) {
        return bytes.empty();
    }
    size_t at = kMagicSize;
    while (at < bytes.size()) {
        std::string key;
        std::string value;
        if (!takeField(bytes, at, key) || !takeField(bytes, at, value)) {
            return false;
        }
        values[key] = value;
    }
    return true;
}

}  // namespace engine
