// Seeds for fuzz_base64: texts as the record store keeps them (with their line breaks), damaged ones, and
// raw bytes.
#include <string>

#include "SeedFolder.h"
#include "data/ZBase64.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    int n = 0;
    for (const size_t length : {0, 1, 2, 3, 57, 58, 200}) {
        const std::string text =
            ZBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(length));
        seeds.write("seed-" + std::to_string(n++), text);
        seeds.write("seed-" + std::to_string(n++), text.substr(0, text.size() / 2) + "*=" + text);
    }
    seeds.write("seed-" + std::to_string(n++), bytes);
    return 0;
}
