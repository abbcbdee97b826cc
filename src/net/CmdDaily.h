// The daily board on the command server's user port ("/daily"): the counted game of a day sent with its
// taps for the server to replay, the day's standings asked for again, and the player's name changed. The
// standings that come back are kept for the daily result screen.
#pragma once

#include <string>
#include <vector>

#include "net/CmdBase.h"

class CmdDaily : public CmdBase {
public:
    static CmdDaily* getInstance();

    static constexpr int SUBMIT = 1;
    static constexpr int STANDINGS = 2;
    static constexpr int RENAME = 3;
    static constexpr int STANDINGS_REPLY = 101;
    static constexpr int RENAMED = 102;
    // The rows of a day's table the server sends at most.
    static constexpr int TOP = 10;
    // The server's refusals of a submission that no later try can change.
    static constexpr int BAD_REQUEST = 400;
    static constexpr int ALREADY_ENTERED = 409;

    struct Row {
        int rank = 0;
        // A name the game could not show safely arrives as "?".
        std::string name;
        int score = 0;
        bool isPlayer = false;
    };
    struct Standings {
        int day = -1;
        int score = -1;  // the player's stored score that day, -1 without an entry
        int rank = 0;    // 1-based, 0 without an entry
        int entries = 0;
        std::vector<Row> rows;
    };

    // Queues the counted game when one is waiting and the player has an account and a name. The transport
    // tries a queued request until it is delivered, so it is queued once per run; a start after the game
    // was lost on the way queues it again. True when queued by this call.
    bool sendPending();
    void sendStandings(int day);
    void sendRename(const std::string& name);

    void recv(int cmd, InputStream& payload) override;
    void refused(int requestCmd, int status) override;

    // The latest standings of `day` the server sent, or null.
    const Standings* getStandings(int day) const;
    // A request for the standings (or a submission, which is answered with them) is on its way.
    bool isAsking() const { return asking > 0; }

    // Back to a new run, for tests.
    void reset();

private:
    CmdDaily() = default;
    static CmdDaily* instance;

    Standings latest;
    bool submitQueued = false;
    int asking = 0;
};
