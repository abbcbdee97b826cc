// What the command server keeps, in one SQLite file: accounts, the daily notes and the ad settings per
// platform and game. Used by the exchange (one request at a time per call, from any thread) and by the
// administration commands.
#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace server {

// A database that cannot be opened, read or written. The message names the file or the statement, never
// an account id.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How often each placement shows an ad (every n-th offer, 0 never) and which ad units to use.
struct AdSettings {
    std::string bannerUnit;
    // Menu, round, options, pause, win, game over.
    std::array<int, 6> banner = {};
    std::string insertUnit;
    // First, win, game over, end.
    std::array<int, 4> insert = {};

    bool operator==(const AdSettings& other) const;
};

struct AdRow {
    // Both empty for the default row, which answers every platform and game without a row of its own.
    std::string platform;
    std::string game;
    AdSettings settings;
};

struct Note {
    int id = 0;
    std::string text;
};

class Store {
public:
    // The game ships its own notes with ids 1 to 10, so the server's continue the sequence from 11. The game
    // prunes its notes by smallest id only below 99999.
    static constexpr int kFirstNoteID = 11;
    static constexpr int kLastNoteID = 99998;
    // Notes in one reply.
    static constexpr int kNotesPerReply = 20;
    // The log-in reply reports at most a day away.
    static constexpr std::int64_t kMaxAway = 86400;

    // Opens the database, creating the file and its tables when they are missing. Throws StoreError.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A new account with a fresh id from the system's random source; returns the id. Only a digest of the
    // id is kept, so the file alone does not let anyone log in as a player.
    std::string createAccount(const std::string& platform, std::int64_t now);
    // Seconds since the account was last seen (0 .. kMaxAway), and marks it seen now; nothing for an
    // unknown id.
    std::optional<std::int64_t> logIn(const std::string& id, std::int64_t now);
    // Marks the account seen now; false for an unknown id.
    bool heartbeat(const std::string& id, std::int64_t now);
    std::int64_t countAccounts();
    // Moves the last-seen time of one account (or of all, for an empty id) `seconds` into the past;
    // returns how many accounts it moved.
    int backdateAccounts(const std::string& id, std::int64_t seconds);

    // Adds a note after the newest; returns its id. Throws StoreError when the ids are used up.
    int addNote(const std::string& text, std::int64_t now);
    // Up to `limit` notes whose id is above `afterID`, oldest first.
    std::vector<Note> notesAfter(int afterID, int limit);

    // The row for this platform and game, else the default row.
    AdSettings adSettings(const std::string& platform, const std::string& game);
    void setAdSettings(const std::string& platform, const std::string& game, const AdSettings& settings);
    // Every row, the default first.
    std::vector<AdRow> adRows();

    // The settings of a new database's default row: the game's own built-in ones.
    static AdSettings defaultAdSettings();

private:
    class Connection;
    class Statement;
    struct Write {
        const std::function<void(Connection&)>* job;
        std::promise<void> done;
    };

    std::optional<AdSettings> findAdSettings(Connection& connection, const std::string& platform,
                                             const std::string& game);
    static void writeAdSettings(Connection& writer, const std::string& platform, const std::string& game,
                                const AdSettings& settings);
    // A free reader connection, locked by `lock`.
    Connection& lockReader(std::unique_lock<std::mutex>& lock);
    // Runs `job` on the writer's thread and returns once it is committed; rethrows what it threw.
    void write(const std::function<void(Connection&)>& job);
    void writeLoop();
    void checkpointLoop();

    // Every write goes through one connection on one thread, which commits whatever queued meanwhile
    // together; reads go through a few other connections at once.
    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::atomic<size_t> nextReader_{0};
    std::unique_ptr<Connection> checkpointer_;
    std::thread writes_;
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::vector<Write*> queue_;
    bool closing_ = false;
    std::thread checkpoints_;
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
};

}  // namespace server
