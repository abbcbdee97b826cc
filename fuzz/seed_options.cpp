// Seeds for fuzz_options: command lines as a player types them (words separated by NUL), and dates.
#include "SeedFolder.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    // Each inner list is one command line, without the program's name. Good and mistaken lines are
    // mixed, e.g. a side of 8193 and a 31st of February.
    const std::vector<std::vector<std::string>> lines = {
        {"--headless", "--frames", "600", "--size", "720x1280", "--seed", "7"},
        {"--headless", "--date", "2026-02-28", "--autoplay", "--screenshot", "60:out/a.png"},
        {"--script", "in.txt", "--data-dir", "d", "--resources", "r", "--help"},
        {"--frames", "10", "--screenshot", "11:late.png"},
        {"--size", "16x8193"},
        {"--date", "2026-02-31"},
        {"--headless", "--frames=600", "--autoplay", "greedy", "--seed=7", "--screenshot=60:a.png"},
        {"--fram", "3", "--headless=1"},
        {"-hx", "--", "x"},
        {"--autoplay=nmcs2", "--server-ports=2005,2007", "--size=720x1280"},
    };
    // One counter serves both loops, so the ten command lines are seed-0 to seed-9 and the dates
    // go on from seed-10.
    int n = 0;
    for (const auto& line : lines) {
        std::string bytes;
        for (size_t i = 0; i < line.size(); ++i) {
            // The NUL goes between words only, not after the last. It is built with a count
            // because the literal "\0" would convert to an empty string.
            bytes += (i > 0 ? std::string(1, '\0') : std::string()) + line[i];
        }
        seeds.write("seed-" + std::to_string(n++), bytes);
    }
    for (const char* const date : {"2026-12-25", "1970-01-01", "2038-01-19", "+2026-1-5"}) {
        seeds.write("seed-" + std::to_string(n++), std::string(date));
    }
    return 0;
}
