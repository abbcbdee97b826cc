// Seeds for fuzz_exchange: every command of both ports as the game sends it, a day's game submitted, and
// requests of every bad kind the server refuses (broken base64, fields cut short or left over, wrong paths
// and methods, forged taps).
#include <memory>
#include <string>
#include <vector>

#include "ExchangeFuzz.h"
#include "SeedFolder.h"
#include "data/OutputStream.h"
#include "lab/Players.h"
#include "rules/DailyBoard.h"

namespace {

using server::Port;

// Method and path numbers of ExchangeFuzz.h.
constexpr int kPost = 0;
// The path and method numbers here are copies of those in the header and have to stay equal to
// them, or a seed would name another path or method than its line says; only the daily path below
// is taken from the header itself.
constexpr int kGet = 1;
constexpr int kPut = 3;
constexpr int kUser = 0;
constexpr int kNote = 1;
constexpr int kAd = 2;
constexpr int kRate = 3;
constexpr int kShare = 4;
constexpr int kHealth = 5;
constexpr int kRoot = 6;
constexpr int kDailyPath = exchangefuzz::kDailyPath;
// The fuzzed exchange's first moment (fuzz_exchange.cpp) and its day.
constexpr int kDay = 1'700'000'000 / 86'400;

// Returns everything written to `out`. The string gets its full size first, because getBuf() fills
// the memory it is given.
std::string bytes(const OutputStream& out) {
    std::string all(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(all.data(), static_cast<unsigned>(all.size()));
    return all;
}

// A package: the command number, then the payload.
std::string package(const int cmd, const std::string& payload = std::string()) {
    OutputStream out;
    out.writeInt(cmd);
    // No length goes before the payload, so one that is cut short or has bytes left over reaches
    // the server just as it was built, e.g. `utf("google_play") + "x"`.
    out.writeBuf(payload.data(), static_cast<int>(payload.size()));
    return bytes(out);
}

// One text field with the length that writeUTF puts before it. Fields come back as strings so that
// a payload is made by joining them, as in `utf(account) + number(kDay)`. Wrong lengths can't be
// made this way; those seeds spell out their bytes.
std::string utf(const std::string& text) {
    OutputStream out;
    out.writeUTF(text);
    return bytes(out);
}

// One integer field, to be joined with others in the order the command reads them.
std::string number(const int n) {
    OutputStream out;
    out.writeInt(n);
    return bytes(out);
}

// A submission of `day`'s game as greedy play taps it, with its score claimed and `extra` taps after it.
std::string submission(const std::string& id, const int day, const std::string& name, const int scoreOff,
                       const int extra) {
    const std::unique_ptr<Player> player = makePlayer("greedy");
    // The board and the replay below both start from `day`, so the taps chosen here fit the game
    // in which their score is counted.
    RulesBoard board = daily::dailyBoard(day);
    std::vector<Cell> taps;
    // Plays until no move is left, so without `extra` the submission is a finished game.
    while (board.hasMove()) {
        taps.push_back(player->choose(board));
        // The tap just recorded is the one played, which keeps the list and the board in step: the
        // next choice is made on the board that a replay has at that point.
        board.pop(taps.back());
    }
    // These taps are only listed, never played: the game is already over when they would come.
    for (int i = 0; i < extra; ++i) {
        taps.push_back(Cell{0, 0});
    }
    OutputStream out;
    out.writeUTF(id);
    out.writeInt(day);
    out.writeUTF(name);
    // The claim is the replayed score of the played taps alone. With `scoreOff` 0 it is the true
    // score of that game, with 1 it is one point too many. The last `extra` taps are left out of
    // the replay, so a seed with 30 of them still claims the score of the game before them.
    out.writeInt(daily::replayDaily(day, std::vector<Cell>(taps.begin(), taps.end() - extra)).score +
                 scoreOff);
    // The count includes the extra taps, so it agrees with the pairs that follow, and such a seed
    // is wrong in its game and not in its layout.
    out.writeShort(static_cast<int>(taps.size()));
    for (const Cell tap : taps) {
        // Row first, then column, for each tap in playing order.
        out.writeChar(tap.row);
        out.writeChar(tap.col);
    }
    return bytes(out);
}

// The package as body text in base64. Such a body goes to input() with false as the last argument,
// while a bare package goes with true.
std::string posted(const std::string& package) {
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(package.data()),
                           static_cast<int>(package.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    using exchangefuzz::input;
    // The account the fuzzed exchange is given by its header, so seeds with it can get past the
    // account lookup; "unknown-account" is there for the other case.
    const std::string account = exchangefuzz::kAccount;
    // Each entry is port, method, path, body and whether the body is a bare package. Most refused
    // ones differ from a good request in one thing, so that they get as far as the check they are
    // for: the daily game of kDay (1,700,000,000 / 86,400 = 19675) is sent again with one point
    // too many, with one tap too many, and for day 19673. A text with a NUL in it needs its length
    // given, as in `std::string("\0", 1)`, or it would end at the NUL.
    const std::vector<std::string> inputs = {
        // The game's requests, as packages and as the base64 it posts.
        input(Port::User, kPost, kUser, package(1, utf("google_play")), true),
        input(Port::User, kPost, kUser, posted(package(1, utf("google_play"))), false),
        input(Port::User, kPost, kUser, package(1, utf(std::string(60, 'p'))), true),
        input(Port::User, kPost, kUser, posted(package(1, utf(std::string(60, 'p')))), false),
        input(Port::User, kPost, kUser, package(2, utf(account)), true),
        input(Port::User, kPost, kUser, posted(package(2, utf(account))), false),
        input(Port::User, kPost, kUser, package(2, utf("unknown-account")), true),
        input(Port::User, kPost, kUser, package(3, utf(account)), true),
        input(Port::User, kPost, kUser, package(3, utf("")), true),
        input(Port::User, kPost, kNote, package(1, number(0)), true),
        input(Port::User, kPost, kNote, posted(package(1, number(15))), false),
        input(Port::User, kPost, kNote, package(1, number(-2147483647 - 1)), true),
        input(Port::Ad, kPost, kAd, package(1, utf("google_play") + utf("quarvel")), true),
        input(Port::Ad, kPost, kAd, posted(package(1, utf("google_play") + utf("quarvel"))), false),
        input(Port::Ad, kPost, kRate, package(0), true),
        input(Port::Ad, kPost, kShare, posted(package(0)), false),
        input(Port::Ad, kGet, kHealth, "", false),
        input(Port::User, kGet, kHealth, "", false),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay, "Fuzzy Bear", 0, 0)), true),
        input(Port::User, kPost, kDailyPath, package(2, utf(account) + number(kDay)), true),
        input(Port::User, kPost, kDailyPath, package(2, utf("") + number(kDay - 1)), true),
        input(Port::User, kPost, kDailyPath, package(3, utf(account) + utf("New Name")), true),
        input(Port::User, kGet, kDailyPath, "", false),
        // Refused: the body's text.
        input(Port::User, kPost, kUser, "!!!!", false),
        input(Port::User, kPost, kUser, "AAAAAQ", false),
        input(Port::User, kPost, kUser, "AA==AAAB", false),
        input(Port::User, kPost, kUser, "A===", false),
        input(Port::User, kPost, kUser, "", false),
        input(Port::User, kPost, kUser, "data=" + posted(package(1, utf("google_play"))), false),
        input(Port::User, kPost, kUser, "AAAA\r\nAAAB\r\n", false),
        input(Port::User, kPost, kUser, "AAA\nAAAB", false),
        // Refused: the package and its fields.
        input(Port::User, kPost, kUser, std::string("\0\0\1", 3), true),
        input(Port::User, kPost, kUser, package(1, std::string("\0\x20google", 8)), true),
        input(Port::User, kPost, kUser, package(1, std::string("\xFF\xFF", 2)), true),
        input(Port::User, kPost, kUser, package(1, std::string("\0", 1)), true),
        input(Port::User, kPost, kUser, package(1, utf("google_play") + "x"), true),
        input(Port::User, kPost, kUser, package(1, utf("")), true),
        input(Port::User, kPost, kUser, package(1, utf(std::string(65, 'p'))), true),
        input(Port::User, kPost, kUser, package(1, utf("google\nplay")), true),
        input(Port::User, kPost, kUser, package(2, utf("")), true),
        input(Port::User, kPost, kUser, package(4), true),
        input(Port::User, kPost, kUser, package(0), true),
        input(Port::User, kPost, kNote, std::string("\0\0\0\1\0\0", 6), true),
        input(Port::User, kPost, kNote, std::string("\0\0\0\1\0\0\0\0\0", 9), true),
        input(Port::User, kPost, kNote, package(2), true),
        input(Port::Ad, kPost, kAd, package(1, utf("google_play")), true),
        input(Port::Ad, kPost, kAd, package(2), true),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay, "Fuzzy Bear", 1, 0)), true),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay, "Fuzzy Bear", 0, 1)), true),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay - 2, "Fuzzy Bear", 0, 0)),
              true),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay, "Fu\nzzy", 0, 0)), true),
        input(Port::User, kPost, kDailyPath, package(1, submission(account, kDay, "Fuzzy Bear", 0, 30)),
              true),
        input(Port::User, kPost, kDailyPath, package(3, utf(account) + utf("No")), true),
        input(Port::User, kPost, kDailyPath, package(4), true),
        // Refused: the path and the method.
        input(Port::User, kPost, kAd, package(1), true),
        input(Port::Ad, kPost, kUser, package(1, utf("google_play")), true),
        input(Port::Ad, kPost, kRoot, package(1), true),
        input(Port::User, kPost, 7, package(1), true),
        input(Port::User, kGet, kUser, "", false),
        input(Port::Ad, kPut, kRate, "", false),
        input(Port::User, kPut, kHealth, "", false),
        input(Port::User, kPut, kDailyPath, "", false),
        input(Port::Ad, kGet, kDailyPath, "", false),
    };
    // The name comes from the place in the list: request-0 is the first. An entry added in the
    // middle renames all seeds after it, one added at the end renames none.
    for (size_t i = 0; i < inputs.size(); ++i) {
        seeds.write("request-" + std::to_string(i), inputs[i]);
    }
    return 0;
}
