// opdview: shows an OPD image to people by turning it back into a PNG, and prints its size and type.
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdImage.h"
#include "graphics/OpenOpd.h"

namespace {

const char* const kUsage =
    "usage: opdview IN.opd OUT.png\n"
    "Writes the pixels of an OPD image to an RGBA PNG and prints \"WxH, type T\". A damaged image is an\n"
    "error, even where the game would still show what it could decode.\n";

// The decoder names data from memory "OPD in memory"; in the tool's messages the file takes that place.
const std::string kMemoryName = "OPD in memory: ";

// The decoder's first complaint, with `file` in place of its name for data from memory; empty when
// there was none.
std::string reasonFor(const tools::LogCapture& log, const std::string& file) {
    const std::string& first = log.first();
    if (first.empty()) {
        return "";
    }
    const bool named = first.compare(0, kMemoryName.size(), kMemoryName) == 0;
    return file + ": " + (named ? first.substr(kMemoryName.size()) : first);
}

int view(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw tools::UsageError("expected IN.opd OUT.png");
    }
    const std::string& input = args[0];
    const std::string& output = args[1];

    const std::vector<unsigned char> bytes = tools::readFile(input);
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw tools::ToolError(input + ": too large for an OPD image");
    }
    std::unique_ptr<OpdImage> image;
    std::string reason;
    {
        const tools::LogCapture log;
        image.reset(OpenOpd::decode(bytes.data(), static_cast<int>(bytes.size())));
        reason = reasonFor(log, input);
    }
    if (!image || !image->getPixels() || !reason.empty()) {
        throw tools::ToolError(reason.empty() ? input + ": not an OPD image" : reason);
    }
    tools::makeParentDirectories(output);
    if (!engine::PngDecoder::writeRgba(output, image->getWidth(), image->getHeight(), image->getPixels())) {
        throw tools::ToolError(output + ": cannot be written");
    }
    std::printf("%dx%d, type %d\n", image->getWidth(), image->getHeight(), OpenOpd::imageType);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, view);
}
