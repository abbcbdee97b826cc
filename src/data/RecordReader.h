// Reads a saved player record field by field, for every record's loadRMS. Storage can be damaged, so a
// field the stored bytes do not hold whole keeps the value it had: the record sets its defaults first.
#pragma once

#include <string>

#include "data/InputStream.h"

class DarkInt;

class RecordReader {
public:
    // The bytes stored under `key` (none for a record never saved).
    explicit RecordReader(const char* key);

    // Once one field is cut short, so is every field after it: the stream stays overrun.
    RecordReader& read(int& field);
    RecordReader& read(DarkInt& field);
    RecordReader& read(bool& field);
    // A cut string (or one whose length is negative) counts as missing, not as "".
    RecordReader& read(std::string& field);
    RecordReader& skipInt();

    // True while every field read so far was there whole.
    bool isWhole() const { return !in_.isOverrun(); }

private:
    InputStream in_;
};
