// The shader file's sections over hostile text: a section found lies between its tags, inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/OpenShader.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A refusal must leave the caller's text alone, which the "untouched" marker shows. On success the
// place of the text is worked out again from the file and compared.
void checkSection(const std::string& file, const std::string& open, const std::string& close) {
    std::string text = "untouched";
    if (!OpenShader::section(file, open, close, text)) {
        check(text == "untouched");
        return;
    }
    const size_t begin = file.find(open);
    // One character after the opening tag is skipped: "[VERTEX]" found at 0 puts the text at 9.
    const size_t start = begin + open.size() + 1;
    // This must come before the compares, since std::string::compare throws when its start is past
    // the end.
    check(begin != std::string::npos && start <= file.size());
    check(file.compare(start, text.size(), text) == 0);
    check(file.compare(start + text.size(), close.size(), close) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    checkSection(file, "[VERTEX]", "[/VERTEX]");
    checkSection(file, "[FRAGMENT]", "[/FRAGMENT]");
    return 0;
}
