// What the daily board's server tests share: the /daily packages written as the game writes them, the
// standings reply read back whole, and games of the day's board played by the lab's players with the score
// counted on the side, as a game would claim it.
#pragma once

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "ServerKit.h"
#include "lab/Players.h"
#include "rules/DailyBoard.h"
#include "rules/Scoring.h"

namespace dailykit {

struct Row {
    int rank = 0;
    std::string name;
    int score = 0;
    bool mine = false;
};

// Reply 101.
struct Table {
    int day = 0;
    int score = 0;
    int rank = 0;
    int entries = 0;
    std::vector<Row> top;
};

// A game of one day: its taps and the score the player counted along.
struct Game {
    std::vector<Cell> taps;
    int score = 0;
};

inline OutputStream tapList(const std::vector<Cell>& taps, const int count) {
    OutputStream out;
    out.writeShort(count);
    for (const Cell& tap : taps) {
        out.writeChar(tap.row);
        out.writeChar(tap.col);
    }
    return out;
}

// A tap list's length as its taps have it.
constexpr int kOwnCount = INT_MIN;

// The payload of command 1; `count` is the list's announced length.
inline std::string submission(const std::string& id, const int day, const std::string& name,
                              const int claimed, const std::vector<Cell>& taps, const int count = kOwnCount) {
    OutputStream out;
    out.writeUTF(id);
    out.writeInt(day);
    out.writeUTF(name);
    out.writeInt(claimed);
    const std::string list =
        serverkit::bytesOf(tapList(taps, count == kOwnCount ? static_cast<int>(taps.size()) : count));
    out.writeBuf(list.data(), static_cast<int>(list.size()));
    return serverkit::bytesOf(out);
}

// A request of `cmd` with exactly these payload bytes.
inline std::string requestOf(const int cmd, const std::string& payload) {
    OutputStream out;
    out.writeBuf(payload.data(), static_cast<int>(payload.size()));
    return serverkit::request(cmd, out);
}

inline std::string submit(const std::string& id, const int day, const std::string& name, const int claimed,
                          const std::vector<Cell>& taps, const int count = kOwnCount) {
    return requestOf(1, submission(id, day, name, claimed, taps, count));
}

inline bool sameTaps(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Cell x, const Cell y) {
               return x.row == y.row && x.col == y.col;
           });
}

// Command 2.
inline std::string standings(const std::string& id, const int day) {
    OutputStream out;
    out.writeUTF(id);
    out.writeInt(day);
    return serverkit::request(2, out);
}

// Command 3.
inline std::string rename(const std::string& id, const std::string& name) {
    OutputStream out;
    out.writeUTF(id);
    out.writeUTF(name);
    return serverkit::request(3, out);
}

// The 101 reply of a response, read whole; nothing for any other answer.
inline std::optional<Table> tableOf(const serverkit::Response& response) {
    const auto reply = serverkit::replyOf(response);
    if (!reply || reply->cmd != 101) {
        return std::nullopt;
    }
    InputStream in = reply->stream();
    Table table;
    table.day = in.readInt();
    table.score = in.readInt();
    table.rank = in.readInt();
    table.entries = in.readInt();
    const int rows = in.readChar();
    for (int i = 0; i < rows && !in.isOverrun(); ++i) {
        Row row;
        row.rank = in.readInt();
        row.name = in.readUTF();
        row.score = in.readInt();
        row.mine = in.readBool();
        table.top.push_back(row);
    }
    if (in.isOverrun() || in.available() != 0 || rows > 10) {
        ADD_FAILURE() << "a 101 reply that does not read whole";
        return std::nullopt;
    }
    return table;
}

// A game of `day` by one of the lab's players, counted as the game counts it.
inline Game play(const int day, const std::string& strength, PlayerOptions options = {}) {
    const Scoring scoring;
    const std::unique_ptr<Player> player = makePlayer(strength, options);
    RulesBoard board = daily::dailyBoard(day);
    Game game;
    while (board.hasMove()) {
        const Cell tap = player->choose(board);
        game.score += scoring.groupPoints(board.pop(tap));
        game.taps.push_back(tap);
    }
    game.score += scoring.bonus(board.blocksLeft());
    return game;
}

// A new account made through /user on `port`.
inline std::string createAccount(const int port) {
    OutputStream out;
    out.writeUTF("google_play");
    const auto reply = serverkit::replyOf(serverkit::post(port, "/user", serverkit::request(1, out)));
    if (!reply || reply->cmd != 101) {
        ADD_FAILURE() << "no account was made";
        return std::string();
    }
    return reply->stream().readUTF();
}

// The day of a moment of the wall clock, as the server counts it.
inline int dayOf(const std::int64_t seconds) {
    return static_cast<int>(daily::dayOf(seconds));
}

}  // namespace dailykit
