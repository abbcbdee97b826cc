// Reads a saved player record field by field, for every record's loadRMS. Storage can be damaged, so a
// field the stored bytes do not hold whole keeps the value it had (the record sets its defaults first), a
// stored text that is not base64 reads as no bytes at all, and a value outside its range is clamped into
// it. Whatever was wrong is logged in one line when the reader goes, so a damaged record costs one line.
#pragma once

#include <string>

#include "data/InputStream.h"

class DarkInt;

class RecordReader {
public:
    // The bytes stored under `key` (none for a record never saved).
    explicit RecordReader(const char* key);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Once one field is cut short, so is every field after it: the stream stays overrun.
    RecordReader& read(int& field);
    RecordReader& read(DarkInt& field);
    // A stored value outside low..high is read as the nearest end of the range.
    RecordReader& read(int& field, int low, int high);
    RecordReader& read(DarkInt& field, int low, int high);
    RecordReader& read(bool& field);
    // A cut string (or one whose length is negative) counts as missing, not as "".
    RecordReader& read(std::string& field);
    RecordReader& skipInt();

    // True while every field read so far was there whole.
    bool isWhole() const { return !in_.isOverrun(); }
    // False when the stored text was not base64: the reads then find nothing.
    bool isReadable() const { return readable_; }
    // For a record with a layout of its own (a count of items): the bytes, read as they are.
    InputStream& stream() { return in_; }

private:
    int clamp(int value, int low, int high);

    const char* key_;
    InputStream in_;
    bool readable_ = true;
    int field_ = 0;
    std::string problems_;
};
