// A SQLite file failing under a serving quarvel-server: deleted, replaced, its pages overwritten, cut
// short, its disk full. No write that is not on disk gets a 200, /health answers 503 soon after the fault
// shows, and the log says what happened once.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"

using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

using Clock = std::chrono::steady_clock;

// How long the server may take to notice by itself, at most: it looks at the file every second.
constexpr auto kNoticedWithin = std::chrono::seconds(5);

serverkit::Response createAccount(const RunningServer& server) {
    OutputStream out;
    out.writeUTF("google_play");
    return post(server.user, "/user", request(1, out));
}

std::string idOf(const serverkit::Response& response) {
    const auto reply = replyOf(response);
    return reply && reply->cmd == 101 ? reply->stream().readUTF() : std::string();
}

// Milliseconds until /health answers `status`, or -1 when it did not within the bound.
long waitForHealth(const RunningServer& server, const long status) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < kNoticedWithin) {
        if (post(server.ad, "/health", "", "GET").status == status) {
            return static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Milliseconds until the server's log says `line`, or -1 when it did not within the bound.
long waitForLog(const RunningServer& server, const std::string& line) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < kNoticedWithin) {
        if (server.log().find(line) != std::string::npos) {
            return static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void writeGarbage(const std::string& file, const off_t from, const off_t to) {
    const int fd = open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string garbage(4096, '\xA5');
    for (off_t at = from; at < to; at += static_cast<off_t>(garbage.size())) {
        ASSERT_EQ(pwrite(fd, garbage.data(), garbage.size(), at), static_cast<ssize_t>(garbage.size()));
    }
    close(fd);
}

struct Fault {
    const char* name;
    void (*apply)(const std::string& db);
    bool gone;
    // Whether the creations come at once, or only after the server has found the fault by itself.
    bool atOnce;
};

void removeFile(const std::string& db) {
    std::filesystem::remove(db);
}

void overwritePages(const std::string& db) {
    writeGarbage(db, 4096, static_cast<off_t>(std::filesystem::file_size(db)));
}

const Fault kFaults[] = {
    {"deleted", removeFile, true, true},
    {"deleted with its log",
     [](const std::string& db) {
         for (const char* end : {"", "-wal", "-shm"}) {
             std::filesystem::remove(db + end);
         }
     },
     true, true},
    {"replaced by a copy",
     [](const std::string& db) {
         std::filesystem::copy_file(db, db + ".copy");
         std::filesystem::rename(db + ".copy", db);
     },
     true, true},
    {"pages overwritten", overwritePages, false, true},
    {"cut to half its size",
     [](const std::string& db) {
         std::filesystem::resize_file(db, std::filesystem::file_size(db) / 2 / 4096 * 4096);
     },
     false, true},
    {"deleted, nothing asked", removeFile, true, false},
    {"pages overwritten, nothing asked", overwritePages, false, false},
};

TEST(DatabaseFaults, AGoneOrDamagedFileTurnsHealthTo503AndNoWriteIsAcknowledgedAfter) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        const std::string dir = serverkit::scratch("fault-" + std::to_string(&fault - kFaults));
        const std::string db = dir + "/server.db";
        // A file with pages of every table, the notes' only in the file itself (the command that wrote
        // them copied its log into the file when it closed).
        ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "add", std::string(3000, 'n')}).status, 0);
        RunningServer server(dir, db);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(idOf(createAccount(server)).size(), 32u);
        }
        ASSERT_EQ(post(server.ad, "/health", "", "GET").status, 200);

        const Clock::time_point faulted = Clock::now();
        fault.apply(db);
        int acknowledged = 0;
        int refused = 0;
        if (!fault.atOnce) {
            EXPECT_GE(waitForLog(server, fault.gone ? "was deleted or replaced" : "is damaged ("), 0)
                << "not noticed within " << kNoticedWithin.count() << " s";
        }
        for (int i = 0; i < 50; ++i) {
            const serverkit::Response response = createAccount(server);
            acknowledged += response.status == 200;
            refused += response.status == 503 && response.body == "database unavailable";
        }
        // The very next health check after the refusals says so too.
        const serverkit::Response health = post(server.ad, "/health", "", "GET");
        const long totalMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - faulted).count());
        EXPECT_EQ(acknowledged, 0);
        EXPECT_EQ(refused, 50);
        EXPECT_EQ(health.status, 503);
        EXPECT_EQ(health.body, fault.gone ? "database file gone" : "database damaged");
        std::printf(
            "%s: %d of 50 creations acknowledged, %d refused; then /health %ld, %ld ms after the fault\n",
            fault.name, acknowledged, refused, health.status, totalMs);
        EXPECT_EQ(server.stop(), 0);
        const std::string log = serverkit::readAll(dir + "/serve-stderr.txt");
        EXPECT_EQ(occurrences(log, fault.gone ? "was deleted or replaced while serving" : "is damaged ("), 1u)
            << log;
    }
}

TEST(DatabaseFaults, AServerStartedOnADamagedFileSaysSoBeforeItIsAsked) {
    const std::string dir = serverkit::scratch("fault-at-start");
    const std::string db = dir + "/server.db";
    ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "add", std::string(3000, 'n')}).status, 0);
    // The notes' page only: opening the file reads the other tables, which are sound.
    const int page = std::stoi(serverkit::sql(db, "SELECT rootpage FROM sqlite_master WHERE name = 'notes'"));
    writeGarbage(db, static_cast<off_t>(page - 1) * 4096, static_cast<off_t>(page) * 4096);
    RunningServer server(dir, db);
    // The whole check runs at once, then every minute.
    EXPECT_GE(waitForLog(server, "is damaged (integrity check: "), 0) << server.log();
    EXPECT_EQ(post(server.ad, "/health", "", "GET").status, 503);
    EXPECT_EQ(createAccount(server).status, 503);
}

// A small file system of the test's own, mounted over a folder (root only) and taken away at the end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        mounted_ = mount("quarvel-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

    // Fills what is left with a file of its own; returns how many bytes went in.
    long fill() const {
        const int fd = open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string chunk(16384, 'f');
        long written = 0;
        // A 1 MiB disk takes at most 64 chunks.
        for (int i = 0; fd >= 0 && i < 100; ++i) {
            const ssize_t n = write(fd, chunk.data(), chunk.size());
            if (n <= 0) {
                break;
            }
            written += n;
        }
        if (fd >= 0) {
            close(fd);
        }
        return written;
    }
    void free() const { std::filesystem::remove(folder_ + "/filler"); }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST(DatabaseFaults, AFullDiskTurnsHealthTo503UntilThereIsRoomAndLosesNoAcknowledgedWrite) {
    const std::string disk = std::string(QUARVEL_BINARY_DIR) + "/server-scratch/full-disk/disk";
    // A mount left by an earlier run that was killed.
    umount2(disk.c_str(), MNT_DETACH);
    const std::string dir = serverkit::scratch("full-disk");
    const SmallDisk small(disk);
    if (!small.mounted()) {
        QUARVEL_SKIP_WITHOUT(std::string("a 1 MiB tmpfs to fill (mounting one needs root): ") +
                             std::strerror(errno));
    }
    const std::string db = disk + "/server.db";
    std::vector<std::string> acknowledged;
    {
        RunningServer server(dir, db);
        for (int i = 0; i < 10; ++i) {
            acknowledged.push_back(idOf(createAccount(server)));
            ASSERT_EQ(acknowledged.back().size(), 32u);
        }
        ASSERT_GT(small.fill(), 0);
        // The log's room is used again while it lasts; the file's growth ends it.
        int failedStatus = 0;
        for (int i = 0; i < 3000 && failedStatus == 0; ++i) {
            const serverkit::Response response = createAccount(server);
            if (response.status == 200) {
                acknowledged.push_back(idOf(response));
            } else {
                failedStatus = static_cast<int>(response.status);
            }
        }
        EXPECT_EQ(failedStatus, 500) << "no write failed on the full disk";
        const long fullMs = waitForHealth(server, 503);
        EXPECT_GE(fullMs, 0) << "/health still 200 on a full disk";
        EXPECT_EQ(post(server.ad, "/health", "", "GET").body, "database not writable");
        small.free();
        const long roomMs = waitForHealth(server, 200);
        EXPECT_GE(roomMs, 0) << "/health still 503 with room on the disk";
        acknowledged.push_back(idOf(createAccount(server)));
        EXPECT_EQ(acknowledged.back().size(), 32u);
        std::printf(
            "full disk: first write refused after %zu acknowledged, /health 503 after %ld ms, 200 "
            "again %ld ms after room was made\n",
            acknowledged.size() - 1, fullMs, roomMs);
        EXPECT_EQ(server.stop(), 0);
        const std::string log = server.log();
        EXPECT_EQ(occurrences(log, "cannot be written (database or disk is full)"), 1u) << log;
        EXPECT_EQ(occurrences(log, "can be written again"), 1u) << log;
    }
    // Every acknowledged account is in the file after a restart.
    RunningServer again(dir, db);
    int found = 0;
    for (const std::string& id : acknowledged) {
        OutputStream login;
        login.writeUTF(id);
        const auto reply = replyOf(post(again.user, "/user", request(2, login)));
        found += reply && reply->cmd == 102;
    }
    EXPECT_EQ(found, static_cast<int>(acknowledged.size()));
}

}  // namespace
