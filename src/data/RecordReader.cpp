/*
 * The constructor checks the stored text and fills the stream, the reads then take fields in the
 * order they were written, and the destructor reports what went wrong. Each read takes its value
 * first and assigns it only if the stream has not overrun, so the caller's default survives a
 * short record. Problems gather in one string along the way.
 */
#include "data/RecordReader.h"

#include <utility>

#include "data/DarkInt.h"
#include "data/RMSControl.h"
#include "data/ZBase64.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

constexpr const char* kTag = "records";

}  // namespace

// Only the pointer to the key is kept, for the log line, so the key must outlive the reader.
RecordReader::RecordReader(const char* key) : key_(key) {
    const std::string text = engine::SettingsStore::current().getString(key, "");
    readable_ = ZBase64::IsValid(text.data(), static_cast<int>(text.size()));
    if (readable_) {
        RMSControl::load(key, in_);
    } else {
        problems_ = "; not base64, read as the defaults";
    }
}

RecordReader::~RecordReader() {
    // An unreadable record leaves the stream without bytes, so its overrun is no news and is not
    // reported twice. field_ counts the whole fields: after three of them the message says field
    // 4. Reads made through stream() are not counted.
    if (readable_ && in_.isOverrun()) {
        problems_ += "; cut short at " + std::to_string(in_.getSize()) + " bytes, field " +
                     std::to_string(field_ + 1) + " on read as the defaults";
    }
    if (!problems_.empty()) {
        engine::Log::write(kTag, "record %s is damaged%s", key_, problems_.c_str());
    }
}

// With the range 0..10, -3 becomes 0 and 12 becomes 10, and either adds a note to the log line; a
// value on a bound passes unchanged.
int RecordReader::clamp(const int value, const int low, const int high) {
    if (value >= low && value <= high) {
        return value;
    }
    const int kept = value < low ? low : high;
    problems_ += "; field " + std::to_string(field_) + " holds " + std::to_string(value) + ", outside " +
                 std::to_string(low) + ".." + std::to_string(high) + ", read as " + std::to_string(kept);
    return kept;
}

RecordReader& RecordReader::read(int& field) {
    const int value = in_.readInt();
    if (isWhole()) {
        field = value;
        ++field_;
    }
    return *this;
}

RecordReader& RecordReader::read(DarkInt& field) {
    int value = 0;
    // The int overload has already advanced field_, so it is not advanced again here.
    read(value);
    if (isWhole()) {
        field = value;
    }
    return *this;
}

RecordReader& RecordReader::read(int& field, const int low, const int high) {
    const int value = in_.readInt();
    if (isWhole()) {
        // Counted before clamping, so that the message gives this field's own number, starting
        // from 1.
        ++field_;
        field = clamp(value, low, high);
    }
    return *this;
}

RecordReader& RecordReader::read(DarkInt& field, const int low, const int high) {
    int value = 0;
    read(value, low, high);
    if (isWhole()) {
        field = value;
    }
    return *this;
}

RecordReader& RecordReader::read(bool& field) {
    const bool value = in_.readBool();
    if (isWhole()) {
        field = value;
        ++field_;
    }
    return *this;
}

RecordReader& RecordReader::read(std::string& field) {
    std::string value = in_.readUTF();
    if (isWhole()) {
        field = std::move(value);
        ++field_;
    }
    return *this;
}

RecordReader& RecordReader::skipInt() {
    in_.readInt();
    if (isWhole()) {
        ++field_;
    }
    return *this;
}
