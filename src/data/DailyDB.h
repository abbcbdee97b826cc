// The counted daily game, "daily_db": the first complete game of a day with its taps, kept until the
// command server has it. Later games of the same day are practice and leave it alone. Read by the daily
// command, which sends it, and by the daily result screen.
#pragma once

#include <cstdint>
#include <vector>

// A tap as the board's rules count cells: row 0 the bottom row, col 0 the left column.
struct DailyTap {
    int8_t row = 0;
    int8_t col = 0;
    bool operator==(const DailyTap& other) const { return row == other.row && col == other.col; }
};

class DailyDB {
public:
    DailyDB() = delete;

    // Where the counted game is on its way to the server.
    enum State : int {
        NONE = 0,     // no counted game (the day is -1)
        WAITING = 1,  // kept and not yet taken by the server: sent again at every start
        SENT = 2,     // the server has it (its standings show the player's entry that day)
        REFUSED = 3,  // the server will never take it (a day too old, taps it could not replay)
    };

    // The board is 10 x 9 and every tap pops at least two blocks, so no game has more taps.
    static constexpr int ROWS = 10;
    static constexpr int COLS = 9;
    static constexpr int MAX_TAPS = ROWS * COLS / 2;

    static void loadRMS();
    static void saveRMS();
    static void oneSaveRMS();

    // A complete game of `day`: kept (and saved) when it is the first of that day, which is the one that
    // counts; false for any later game of that day, which is practice and changes nothing.
    static bool keep(int day, int score, const std::vector<DailyTap>& taps);
    // Whether the counted game of `day` has been played.
    static bool isPlayed(int day) { return state != NONE && day == DailyDB::day; }
    static void setState(State value);

    static int getDay() { return day; }
    static int getScore() { return score; }
    static State getState() { return state; }
    static const std::vector<DailyTap>& getTaps() { return taps; }

    // Back to the launch state (no record read), for tests.
    static void reset();

    static int day;
    static int score;
    static State state;
    static std::vector<DailyTap> taps;
};
