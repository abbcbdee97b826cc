#include "data/RecordReader.h"

#include <utility>

#include "data/DarkInt.h"
#include "data/RMSControl.h"

RecordReader::RecordReader(const char* key) {
    RMSControl::load(key, in_);
}

RecordReader& RecordReader::read(int& field) {
    const int value = in_.readInt();
    if (isWhole()) {
        field = value;
    }
    return *this;
}

RecordReader& RecordReader::read(DarkInt& field) {
    const int value = in_.readInt();
    if (isWhole()) {
        field = value;
    }
    return *this;
}

RecordReader& RecordReader::read(bool& field) {
    const bool value = in_.readBool();
    if (isWhole()) {
        field = value;
    }
    return *this;
}

RecordReader& RecordReader::read(std::string& field) {
    std::string value = in_.readUTF();
    if (isWhole()) {
        field = std::move(value);
    }
    return *this;
}

RecordReader& RecordReader::skipInt() {
    in_.readInt();
    return *this;
}
