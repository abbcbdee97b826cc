// Seeds for fuzz_streams: a count of operation bytes, the operations (one of each reader, then mixes), then
// the bytes they read, some of them records written by the output stream.
#include <string>
#include <vector>

#include "SeedFolder.h"
#include "data/OutputStream.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    OutputStream out;
    out.writeInt(-2);
    out.writeUTF("héllo");
    out.writeShort(300);
    out.writeFloat(1.5f);
    out.writeBool(1);
    out.writeUTF("");
    std::string record(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(record.data(), static_cast<unsigned>(record.size()));

    const std::vector<std::string> operations = {
        std::string("\x00\x01\x02\x03\x04\x05\x06", 7),
        std::string("\x03\x05\x02\x04\x01\x05", 6),
        std::string(40, '\x05'),
        std::string("\x06\x06\x00\x03", 4),
    };
    int n = 0;
    for (const std::string& ops : operations) {
        for (const std::string& payload : {record, std::string("\xFF\xFF\x41\x42", 4), std::string()}) {
            seeds.write("seed-" + std::to_string(n++),
                        std::string(1, static_cast<char>(ops.size())) + ops + payload);
        }
    }
    return 0;
}
