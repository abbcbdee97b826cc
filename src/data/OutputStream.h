// Appends big-endian values to a growable buffer: the writer side of InputStream, used to build records
// (saved through RMSControl) and the packets sent to the command server.
#pragma once

#include <string>
#include <vector>

class OutputStream {
public:
    OutputStream() = default;

    void writeChar(int v);
    // The low byte of v; callers pass 0 or 1.
    void writeBool(int v);
    // The low 16 bits of v.
    void writeShort(int v);
    void writeInt(int v);
    void writeFloat(float v);
    // A 16-bit length, then the bytes. A reader takes the length as signed, so a string is cut at 32767
    // bytes rather than written with a length no reader can take back.
    void writeUTF(const std::string& s);
    // n raw bytes; a negative n writes nothing.
    void writeBuf(const char* bytes, int n);

    int getSize() const { return static_cast<int>(buffer_.size()); }
    // Copies the first n bytes (no more than there are) to dst.
    void getBuf(char* dst, unsigned n) const;

private:
    void writeBigEndian(unsigned int value, int n);

    std::vector<char> buffer_;
};
