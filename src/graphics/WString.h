// A text as a list of character codes (the bytes of each UTF-8 or GBK character packed big-endian) beside
// the bytes it was made from. The renderer draws with the codes; the daily note measures and wraps them.
#pragma once

#include <string>
#include <vector>

class WString {
public:
    WString() = default;
    explicit WString(std::string bytes);

    int size() const { return static_cast<int>(codes_.size()); }
    // Code i; 0 for an index outside the list.
    int charAt(int i) const;
    const std::string& getSaveStr() const { return bytes_; }

    void clear();
    // The code goes on the list and its bytes (big-endian, one to four) on the byte string, so that a text
    // rebuilt code by code has the bytes it was read from.
    void append(int code);
    // Removes code i and its bytes; an index outside the list changes nothing.
    void erase(int i);

private:
    void decode();
    // The next byte, or '0' once the text has ended in the middle of a character.
    unsigned char take();

    std::vector<int> codes_;
    std::string bytes_;
    size_t cursor_ = 0;
};
