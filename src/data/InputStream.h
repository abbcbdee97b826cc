// Reads big-endian values from an in-memory copy of a resource file, a server packet or a decoded record.
// Used by every reader of binary data: records, data tables, images, the font, sprite files, replies.
#pragma once

#include <string>
#include <vector>

class InputStream {
public:
    InputStream() = default;

    // Appends the whole packaged file `name` (with its language folder); logs and appends nothing when the
    // file is missing or empty.
    void open(const char* name);
    // Appends `count` bytes from memory; a negative count appends nothing.
    void open(const char* bytes, int count);

    // The bytes come from outside, so no read leaves the buffer: bytes missing at the end read as zero and
    // the position stops at the end.
    unsigned char readChar();
    bool readBool();
    int readShort();
    int readInt();
    float readFloat();
    // A length that is negative or longer than what is left gives "" and moves to the end.
    std::string readUTF();
    // A new array of the next n bytes for the caller to delete[]. A block that runs past the end (or a
    // negative n) gives nullptr and ends the read, so a count read from damaged data never costs more
    // memory than the data holds.
    char* readBuf(int n);
    // The next n bytes where they lie in the buffer, for a reader that consumes a large block as it stands
    // (an image's compressed pixels) instead of copying it first. Valid until the stream is appended to or
    // destroyed. Bounded like readBuf: a block that runs past the end (or a negative n) gives nullptr and
    // ends the read.
    const unsigned char* readInPlace(int n);

    // Every byte in the buffer, read or not.
    int getSize() const { return static_cast<int>(buffer_.size()); }
    int getPosition() const { return position_; }
    // The bytes not yet read.
    int available() const { return getSize() - position_; }
    // True once any read has asked for more bytes than were left: the data was cut short, and what was
    // read from that point on is padding, not content.
    bool isOverrun() const { return overrun_; }

private:
    bool append(const unsigned char* bytes, size_t count);
    // Copies the next n bytes to dst (zeros for those past the end) and advances as far as the buffer goes.
    void take(unsigned char* dst, int n);
    unsigned int takeBigEndian(int n);

    std::vector<unsigned char> buffer_;
    int position_ = 0;
    bool overrun_ = false;
};
