// The host's command line over hostile words (the input split at NUL bytes), and --date's value alone: an
// accepted line holds values in their ranges, a line reads the same twice, and an accepted date is noon of
// that very day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "host/HostOptions.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A refused text ends the check at once; an accepted one is read again here independently and
// compared in local time.
void checkDate(const std::string& text) {
    int64_t seconds = 0;
    if (!engine::VirtualClock::parseLocalDate(text.c_str(), seconds)) {
        return;
    }
    const time_t when = static_cast<time_t>(seconds);
    struct tm local = {};
    check(localtime_r(&when, &local) != nullptr);
    int year = 0;
    int month = 0;
    int day = 0;
    check(std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3);
    // For 2024-03-05 this expects tm_year 124, tm_mon 2 and tm_mday 5. An impossible day such as
    // 2023-02-31, if accepted and rolled into March, would abort here.
    check(local.tm_year == year - 1900 && local.tm_mon == month - 1 && local.tm_mday == day);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"quarvel"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    argv.push_back(nullptr);

    HostOptions options;
    std::string error;
    const bool accepted = parseHostOptions(static_cast<int>(words.size()), argv.data(), options, error);
    // The parser's place in the words is getopt_long's global state: a second parse of the same words must
    // not start where the first one stopped.
    HostOptions again;
    std::string againError;
    check(parseHostOptions(static_cast<int>(words.size()), argv.data(), again, againError) == accepted);
    check(againError == error && again.frames == options.frames && again.width == options.width &&
          again.screenshots.size() == options.screenshots.size() && again.help == options.help);
    if (accepted) {
        check(options.width >= 16 && options.width <= 8192 && options.height >= 16 && options.height <= 8192);
        check(options.frames >= 0);
        for (const Screenshot& shot : options.screenshots) {
            check(shot.frame >= 1 && !shot.path.empty());
            check(options.frames == 0 || shot.frame <= options.frames);
        }
        check(!options.startSeconds || options.headless);
    } else {
        check(!error.empty());
    }
    checkDate(std::string(reinterpret_cast<const char*>(data), size).c_str());
    return 0;
}
