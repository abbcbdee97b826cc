// Shared by the sprite tests: sprite directories written with the game's own writers into a scratch
// folder of the build tree, and the log captured to see what a rejected file reported.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "graphics/OpdWriter.h"
#include "sprite/SpriteWriter.h"
#include "support/Scratch.h"

namespace spritetest {

using Bytes = std::vector<unsigned char>;
using Sprite = SpriteWriter::Description;
using Placement = SpriteWriter::FrameItem;

// A folder of its own for the running test, emptied first; its path ends with "/".
inline std::string scratchDir(const std::string& area) {
    const ::testing::TestInfo* const info = ::testing::UnitTest::GetInstance()->current_test_info();
    return testscratch::folder(area, std::string(info->test_suite_name()) + "/" + info->name()) + "/";
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    FILE* const file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
}

// A w x h image of one colour, as RGBA rows.
inline Bytes solid(const int w, const int h, const unsigned char r, const unsigned char g,
                   const unsigned char b, const unsigned char a = 255) {
    Bytes rgba;
    for (int i = 0; i < w * h; ++i) {
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    return rgba;
}

inline void writeOpd(const std::string& path, const int w, const int h, const Bytes& rgba) {
    ASSERT_TRUE(OpdWriter::writeFile(path, rgba.data(), w, h)) << path;
}

inline Placement place(const int itemId, const float dx = 0.0f, const float dy = 0.0f) {
    Placement p;
    p.itemId = itemId;
    p.dx = dx;
    p.dy = dy;
    return p;
}

// One frame of the given placements, no polygons.
inline SpriteWriter::Frame frameOf(const std::vector<Placement>& placements) {
    SpriteWriter::Frame frame;
    frame.items = placements;
    return frame;
}

// Every log line while it lives.
class LogCapture {
public:
    LogCapture() {
        engine::Log::setSink(
            [this](const std::string& tag, const std::string& line) { lines_.push_back(tag + ": " + line); });
    }
    ~LogCapture() { engine::Log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& text) const {
        for (const std::string& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string all() const {
        std::string text;
        for (const std::string& line : lines_) {
            text += line + "\n";
        }
        return text;
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace spritetest
