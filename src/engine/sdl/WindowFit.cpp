/*
 * Works out a starting window size in whole numbers and carries a remembered one between runs as a
 * line of text. Reading is strict: both sides must pass the same digit and range check, or no size
 * comes back. Writing checks no range, so a size outside the limits is stored but refused at the
 * next read.
 */
#include "engine/sdl/WindowFit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

// A remembered size outside this is a damaged file, not a window anyone left.
constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 16384;
constexpr size_t kMaxFileBytes = 32;

bool parseSide(const std::string& text, int& side) {
    // Five digits are enough for 16384 and keep std::stoi far from overflow, so it cannot throw
    // here.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    side = std::stoi(text);
    return side >= kSmallestSide && side <= kLargestSide;
}

}  // namespace

WindowSize fitWindow(int designWidth, int designHeight, int usableHeight) {
    if (designWidth <= 0 || designHeight <= 0) {
        return WindowSize{designWidth, designHeight};
    }
    const long largest = 2L * designHeight;
    const long smallest = std::max(1L, designHeight / 10L);
    // A 720x1280 design on a usable height of 1000 gives 900 high and 900 * 720 / 1280 = 506 wide;
    // a usable height of 0 gives 128 by 72.
    const long height = std::clamp(static_cast<long>(usableHeight) * 9 / 10, smallest, largest);
    const long width = std::max(1L, height * designWidth / designHeight);
    return WindowSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<WindowSize> readWindowFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a count of 33 betrays a longer file.
    char buffer[kMaxFileBytes + 1] = {};
    file.read(buffer, sizeof buffer);
    const auto length = static_cast<size_t>(file.gcount());
    if (length == 0 || length > kMaxFileBytes) {
        return std::nullopt;
    }
    std::string text(buffer, length);
    if (text.back() == '\n') {
        text.pop_back();
    }
    // A second 'x' would land in the height's text and fail its digit check.
    const size_t x = text.find('x');
    WindowSize size;
    if (x == std::string::npos || !parseSide(text.substr(0, x), size.width) ||
        !parseSide(text.substr(x + 1), size.height)) {
        return std::nullopt;
    }
    return size;
}

bool writeWindowFile(const std::string& path, WindowSize size) {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
    // Written beside and renamed over, so a run that dies mid-write leaves the old size, not half a line.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            return false;
        }
        file << size.width << 'x' << size.height << '\n';
        if (!file.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace engine
