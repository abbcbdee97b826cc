// opdpack: turns a PNG picture into an OPD image, the format the game's textures load. The resource build
// runs it over every picture of assets/.
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"

namespace {

// Decodes one PNG, brings its pixels to four bytes each and hands them to the OPD encoder, whose
// bytes go to the output file. A step that fails leaves pack by an exception, so the output file
// is written only after the whole image has been encoded. runTool receives the usage text and pack
// from main.
const char* const kUsage =
    "usage: opdpack IN.png OUT.opd\n"
    "Converts a PNG picture (any colour type, bit depth or interlacing; 16-bit samples become 8-bit,\n"
    "pictures without alpha become opaque) into an OPD image: palette type 3 for at most 256 colours,\n"
    "else type 2 when every pixel is opaque, else type 6. Sides may be 1 to 16384 pixels.\n";

// Without alpha the source has three bytes per pixel. The buffer starts as all 0xFF and only
// colours are copied, which leaves each pixel opaque: pixel 1 moves from bytes 3-5 to bytes 4-6,
// and byte 7 stays 255.
std::vector<unsigned char> toRgba(const engine::Image& image) {
    if (image.hasAlpha) {
        return image.pixels;
    }
    const size_t count = static_cast<size_t>(image.width) * image.height;
    std::vector<unsigned char> rgba(count * 4, 0xFF);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            rgba[i * 4 + c] = image.pixels[i * 3 + c];
        }
    }
    return rgba;
}

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw tools::UsageError("expected IN.png OUT.opd");
    }
    const std::string& input = args[0];
    const std::string& output = args[1];

    engine::Image image;
    {
        const tools::LogCapture log;
        if (!engine::PngDecoder::decodeFile(input, image)) {
            throw tools::ToolError(log.last().empty() ? input + ": cannot be decoded" : log.last());
        }
    }
    // Checked before toRgba, so an oversized picture is refused before another buffer is allocated
    // for it.
    if (image.width < 1 || image.height < 1 || image.width > OpenOpd::MAX_SIDE ||
        image.height > OpenOpd::MAX_SIDE) {
        throw tools::ToolError(input + ": " + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + " pixels; an OPD image has sides of 1 to " +
                               std::to_string(OpenOpd::MAX_SIDE));
    }
    const std::vector<unsigned char> rgba = toRgba(image);
    const std::vector<unsigned char> opd = OpdWriter::write(rgba.data(), image.width, image.height);
    if (opd.empty()) {
        throw tools::ToolError(input + ": the picture could not be encoded");
    }
    tools::writeFile(output, opd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, pack);
}
