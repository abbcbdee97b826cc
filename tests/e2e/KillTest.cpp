// Records survive the game being killed at any moment. Autoplay games over one data directory are killed
// with SIGKILL at random moments; every fourth game first plays on until a game over has been saved, so
// that gems and the high score really move. While a game runs and after each kill the store is read with
// a parser of this file alone (not the game's loader, which would mend or move aside what it cannot read),
// and the test fails on a file that does not parse, a record that is damaged or gone, a file moved aside,
// gems or a high score lower than saved before, a note that disappears, or a sanitizer report in a game's
// output. QUARVEL_KILLS sets how many kills (three in the test suite; `make soak` runs a thousand, in a
// few lanes of their own data directory each).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::string;

int killsWanted() {
    const char* const text = std::getenv("QUARVEL_KILLS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

// The store's file, the generation kept before it, and the leftovers of a flush cut short. Any other file
// of the store (one moved aside as unreadable) means a generation was lost.
const std::set<std::string> kStoreFiles = {"settings.qvs", "settings.qvs.tmp", "settings.qvs.bak",
                                           "settings.qvs.bak.tmp"};
const char* const kRecords[] = {"ad_db",   "daily_db", "g_db",    "l_db",
                                "note_db", "pop_db",   "user_db", "user_db2"};

// Big-endian reads that say when the bytes run out.
class Reader {
public:
    explicit Reader(const Bytes& bytes) : bytes_(bytes) {}

    bool u32(uint32_t& value) {
        if (left() < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[at_++]);
        }
        return true;
    }
    bool i32(int& value) {
        uint32_t bits = 0;
        const bool ok = u32(bits);
        value = static_cast<int>(bits);
        return ok;
    }
    bool skip(const size_t n) {
        if (left() < n) {
            return false;
        }
        at_ += n;
        return true;
    }
    bool raw(const size_t n, Bytes& out) {
        if (left() < n) {
            return false;
        }
        out = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }
    // A 16-bit length, then that many bytes.
    bool text(Bytes& out) {
        if (left() < 2) {
            return false;
        }
        const size_t n = (size_t{static_cast<unsigned char>(bytes_[at_])} << 8) |
                         static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        return n < 0x8000 && raw(n, out);
    }
    size_t left() const { return bytes_.size() - at_; }

private:
    const Bytes& bytes_;
    size_t at_ = 0;
};

// The settings file: "QVST", version 1, entry count, body length, the entries (u32 length and bytes of the
// key, then of the value, keys ascending), and the crc32 of everything before it.
std::optional<std::map<std::string, Bytes>> parseStore(const Bytes& file, std::string& why) {
    Reader in(file);
    Bytes magic;
    uint32_t version = 0;
    uint32_t count = 0;
    uint32_t body = 0;
    if (!in.raw(4, magic) || magic != "QVST" || !in.u32(version) || version != 1 || !in.u32(count) ||
        !in.u32(body) || file.size() != 20 + size_t{body}) {
        why = "bad header or length";
        return std::nullopt;
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(file.data()),
                            static_cast<uInt>(file.size() - 4));
    std::map<std::string, Bytes> entries;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        Bytes key;
        Bytes value;
        if (!in.u32(length) || !in.raw(length, key) || !in.u32(length) || !in.raw(length, value) ||
            (!entries.empty() && !(entries.rbegin()->first < key))) {
            why = "bad entry " + std::to_string(i);
            return std::nullopt;
        }
        entries.emplace(key, value);
    }
    uint32_t stored = 0;
    if (!in.u32(stored) || in.left() != 0 || stored != static_cast<uint32_t>(crc)) {
        why = "bad checksum or trailing bytes";
        return std::nullopt;
    }
    return entries;
}

// Standard base64, with the line breaks the game writes; anything else is damage.
std::optional<Bytes> decodeBase64(const Bytes& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes plain;
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            plain.push_back(c);
        }
    }
    if (plain.size() % 4 != 0) {
        return std::nullopt;
    }
    Bytes out;
    for (size_t i = 0; i < plain.size(); i += 4) {
        uint32_t group = 0;
        int pads = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = plain[i + k];
            const bool last = i + 4 == plain.size();
            if (c == '=' && last && k >= 2 && (k == 3 || plain[i + 3] == '=')) {
                ++pads;
                group <<= 6;
                continue;
            }
            const size_t digit = kAlphabet.find(c);
            if (digit == std::string::npos || pads > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<uint32_t>(digit);
        }
        const char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
        out.append(bytes, static_cast<size_t>(3 - pads));
    }
    return out;
}

// What the records hold that must never go back.
struct Progress {
    int gems = 0;
    int highScore = 0;
    std::set<std::pair<int, Bytes>> notes;
    std::set<std::string> records;
};

// Each record's fields in their write order; false when the bytes are not exactly one record.
bool parseRecord(const std::string& key, const Bytes& bytes, Progress& into) {
    Reader in(bytes);
    Bytes text;
    int value = 0;
    bool ok = true;
    if (key == "user_db") {
        ok = in.skip(4) && in.text(text) && in.text(text) && in.skip(2);
    } else if (key == "user_db2") {
        ok = in.skip(3);
    } else if (key == "pop_db") {
        ok = in.i32(into.highScore) && in.skip(36);
    } else if (key == "g_db") {
        ok = in.i32(into.gems) && in.skip(4);
    } else if (key == "l_db") {
        ok = in.i32(value) && value >= 0 && value <= 6 && in.skip(4);
    } else if (key == "ad_db") {
        ok = in.text(text) && in.skip(24) && in.text(text) && in.skip(20);
    } else if (key == "daily_db") {
        // The day, score and state, then the taps: a 16-bit count and two bytes each.
        Bytes count;
        ok =
            in.skip(12) && in.raw(2, count) &&
            in.skip(2 * ((static_cast<unsigned char>(count[0]) << 8) | static_cast<unsigned char>(count[1])));
    } else if (key == "note_db") {
        int count = 0;
        ok = in.skip(8) && in.i32(count) && count >= 0;
        for (int i = 0; ok && i < count; ++i) {
            int id = 0;
            ok = in.i32(id) && in.text(text);
            into.notes.emplace(id, text);
        }
    } else {
        return false;
    }
    return ok && in.left() == 0;
}

Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One data directory and the games killed over it, in turn.
class Lane {
public:
    Lane(const fs::path& scratch, const int number, const int kills)
        : dir_(scratch / ("lane-" + std::to_string(number))),
          log_(scratch / ("lane-" + std::to_string(number) + ".log")),
          number_(number),
          kills_(kills),
          random_(2026u + static_cast<unsigned>(number)) {}

    void run() {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (int k = 0; k < kills_ && failures_.empty(); ++k) {
            playAndKill(k);
        }
        if (failures_.empty()) {
            for (const char* const key : kRecords) {
                if (seen_.records.count(key) == 0) {
                    fail("record " + std::string(key) + " never saved");
                }
            }
        }
    }

    const std::vector<std::string>& failures() const { return failures_; }
    int gameOvers() const { return gameOvers_; }
    const Progress& progress() const { return seen_; }

private:
    void playAndKill(const int k) {
        const pid_t pid = startGame(static_cast<unsigned>(number_ * 100000 + k + 1));
        if (pid <= 0) {
            return fail("cannot start the game");
        }
        // Short lives land anywhere in the boot, the menu or a round; long ones run past a saved game over.
        const bool untilGameOver = k % 4 == 2;
        const int before = gameOvers_;
        std::uniform_int_distribution<int> shortLife(50, 3000);
        std::uniform_int_distribution<int> afterGameOver(0, 1500);
        Clock::time_point killAt = Clock::now() + std::chrono::milliseconds(shortLife(random_));
        // A sanitizer build plays many times slower; no game over at all within this is a failure.
        const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(5);
        bool exited = false;
        int status = 0;
        while (failures_.empty()) {
            const Clock::time_point now = Clock::now();
            if (untilGameOver && gameOvers_ == before) {
                killAt = now + std::chrono::milliseconds(afterGameOver(random_));
                if (now > giveUp) {
                    fail("no game over saved within five minutes of play");
                    break;
                }
            } else if (now >= killAt) {
                break;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            check("while game " + std::to_string(k) + " ran");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            fail("game " + std::to_string(k) + " ended by itself (status " + std::to_string(status) + ")");
        }
        check("after kill " + std::to_string(k));
        const Bytes output = readFile(log_);
        for (const char* const mark : {"Sanitizer", "runtime error:"}) {
            if (output.find(mark) != Bytes::npos) {
                fail("game " + std::to_string(k) + " reported:\n" + output);
                break;
            }
        }
    }

    pid_t startGame(const unsigned seed) const {
        std::vector<std::string> words = {
            QUARVEL_EXECUTABLE, "--headless", "--autoplay",         "--size",     "64x96",      "--frames",
            "100000000",        "--seed",     std::to_string(seed), "--data-dir", dir_.string()};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // The game's output is kept, so that a sanitizer report of a killed game is seen.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0 ? pid : -1;
    }

    // Reads the whole store and compares it with everything seen before.
    void check(const std::string& when) {
        // Files of others (the host's probe of a writable folder, say) are not the store's business.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("settings.qvs", 0) == 0 && kStoreFiles.count(name) == 0) {
                return fail(when + ": " + name + " beside the store");
            }
        }
        const fs::path path = dir_ / "settings.qvs";
        if (!fs::exists(path)) {
            if (!seen_.records.empty()) {
                fail(when + ": the store file is gone");
            }
            return;
        }
        std::string why;
        const auto entries = parseStore(readFile(path), why);
        if (!entries) {
            return fail(when + ": the store does not parse: " + why);
        }
        // The generation kept before the current one is a store as good as the file itself.
        const fs::path backup = dir_ / "settings.qvs.bak";
        if (fs::exists(backup) && !parseStore(readFile(backup), why)) {
            return fail(when + ": the kept generation does not parse: " + why);
        }
        Progress now;
        for (const auto& [key, text] : *entries) {
            const std::optional<Bytes> bytes = decodeBase64(text);
            if (!bytes || !parseRecord(key, *bytes, now)) {
                return fail(when + ": record " + key + " is damaged");
            }
            now.records.insert(key);
        }
        for (const std::string& key : seen_.records) {
            if (now.records.count(key) == 0) {
                return fail(when + ": record " + key + " is missing");
            }
        }
        if (seen_.records.count("g_db") != 0 && now.gems < seen_.gems) {
            return fail(when + ": gems fell from " + std::to_string(seen_.gems) + " to " +
                        std::to_string(now.gems));
        }
        if (now.highScore < seen_.highScore) {
            return fail(when + ": the high score fell from " + std::to_string(seen_.highScore) + " to " +
                        std::to_string(now.highScore));
        }
        for (const auto& note : seen_.notes) {
            if (now.notes.count(note) == 0) {
                return fail(when + ": note " + std::to_string(note.first) + " disappeared");
            }
        }
        // Only a game over pays gems, and reads come far more often than game overs end.
        if (seen_.records.count("g_db") != 0 && now.gems > seen_.gems) {
            ++gameOvers_;
        }
        seen_ = std::move(now);
    }

    // Said at once as well, so that a long soak shows a failure when it happens.
    void fail(const std::string& what) {
        failures_.push_back("lane " + std::to_string(number_) + ", " + what);
        std::fprintf(stderr, "%s\n", failures_.back().c_str());
    }

    const fs::path dir_;
    const fs::path log_;
    const int number_;
    const int kills_;
    std::mt19937 random_;
    Progress seen_;
    int gameOvers_ = 0;
    std::vector<std::string> failures_;
};

TEST(KilledGame, EveryRecordLoadsAndNothingSavedIsLost) {
    const fs::path scratch = fs::path(QUARVEL_BINARY_DIR) / "e2e-scratch" / "killed-game";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const int kills = killsWanted();
    // A soak runs its kills in a few lanes at once; the suite's three kills take one.
    const int laneCount = std::clamp(kills / 100, 1, 4);
    std::vector<Lane> lanes;
    for (int i = 0; i < laneCount; ++i) {
        lanes.emplace_back(scratch, i, kills / laneCount + (i < kills % laneCount ? 1 : 0));
    }
    std::vector<std::thread> threads;
    for (Lane& lane : lanes) {
        threads.emplace_back([&lane] { lane.run(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    int gameOvers = 0;
    for (const Lane& lane : lanes) {
        for (const std::string& failure : lane.failures()) {
            ADD_FAILURE() << failure;
        }
        gameOvers += lane.gameOvers();
        std::printf("lane %d: %d game overs saved, %d gems, high score %d\n",
                    static_cast<int>(&lane - lanes.data()), lane.gameOvers(), lane.progress().gems,
                    lane.progress().highScore);
    }
    EXPECT_GT(gameOvers, 0) << "no game over was saved, so nothing that matters was checked";
    RecordProperty("kills", kills);
    RecordProperty("game_overs_saved", gameOvers);
    std::printf("%d kills in %d lanes, %d game overs saved\n", kills, laneCount, gameOvers);
}

}  // namespace
