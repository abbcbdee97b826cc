// What the command server's tests share: a scratch folder, running quarvel-server (admin commands and
// `serve` on free ports), posting over real HTTP with libcurl, and packages written and read the way the
// game does.
#pragma once

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"
#include "support/Dependency.h"
#include "support/Scratch.h"

extern char** environ;

namespace serverkit {

// A folder of the test's own under the build tree, emptied first.
inline std::string scratch(const std::string& name) {
    return testscratch::folder("server-scratch", name);
}

inline std::string bytesOf(const OutputStream& out) {
    std::string bytes(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

inline std::string base64(const std::string& bytes) {
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
}

// The request body of a package, as the game sends it.
inline std::string request(const int cmd, const OutputStream& payload = OutputStream()) {
    OutputStream out;
    out.writeInt(cmd);
    const std::string bytes = bytesOf(payload);
    out.writeBuf(bytes.data(), static_cast<int>(bytes.size()));
    return base64(bytesOf(out));
}

inline std::string utf(const std::string& s) {
    OutputStream out;
    out.writeUTF(s);
    return bytesOf(out);
}

struct Response {
    long status = 0;
    std::string body;
};

inline size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One request over loopback; status 0 when no answer came within `timeoutMs`.
inline Response post(const int port, const std::string& path, const std::string& body,
                     const std::string& method = "POST", const long timeoutMs = 30000) {
    Response response;
    CURL* const curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    }
    curl_easy_cleanup(curl);
    return response;
}

// A reply package: its command number and a stream over its payload.
struct Package {
    int cmd = 0;
    std::string payload;
    InputStream stream() const {
        InputStream in;
        in.open(payload.data(), static_cast<int>(payload.size()));
        return in;
    }
};

// The package of a "data=" reply, or nothing.
inline std::optional<Package> replyOf(const Response& response) {
    if (response.body.rfind("data=", 0) != 0) {
        return std::nullopt;
    }
    int count = 0;
    const std::string bytes =
        ZBase64::Decode(response.body.data() + 5, static_cast<int>(response.body.size()) - 5, count);
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    InputStream head;
    head.open(bytes.data(), 4);
    return Package{head.readInt(), bytes.substr(4)};
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline pid_t spawn(const std::vector<std::string>& arguments, const std::string& in, const std::string& out,
                   const std::string& err, const std::vector<std::string>& env = {}) {
    std::vector<std::string> words = {QUARVEL_SERVER_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envWords = env;
    std::vector<char*> envp;
    if (env.empty()) {
        for (char** e = environ; *e; ++e) {
            envp.push_back(*e);
        }
    } else {
        for (std::string& word : envWords) {
            envp.push_back(word.data());
        }
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline int waitFor(const pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs one command of quarvel-server to its end; `input` goes to its standard input.
inline Outcome run(const std::string& dir, const std::vector<std::string>& arguments,
                   const std::string& input = "", const std::vector<std::string>& env = {}) {
    const std::string in = dir + "/stdin.txt";
    std::ofstream(in, std::ios::binary) << input;
    Outcome outcome;
    outcome.status = waitFor(spawn(arguments, in, dir + "/stdout.txt", dir + "/stderr.txt", env));
    outcome.out = readAll(dir + "/stdout.txt");
    outcome.err = readAll(dir + "/stderr.txt");
    return outcome;
}

// A PostgreSQL server of the test program's own, started on first use from the installed binaries (initdb
// in a fresh temporary folder, as the postgres user when run as root, since initdb refuses root), reached
// only through a Unix socket in that folder, and stopped and removed when the program ends. All the
// server tests share it; each takes a database of its own.
class Postgres {
public:
    // The instance, or nothing when PostgreSQL is not installed or would not start (`why` says which).
    static Postgres* get(std::string* why = nullptr) {
        static std::once_flag started;
        static std::unique_ptr<Postgres> instance;
        static std::string problem;
        std::call_once(started, [] {
            auto pg = std::unique_ptr<Postgres>(new Postgres);
            problem = pg->launch();
            if (problem.empty()) {
                instance = std::move(pg);
                std::atexit([] { instance.reset(); });
            }
        });
        if (why) {
            *why = problem;
        }
        return instance.get();
    }

    ~Postgres() {
        if (running_) {
            asOwner("pg_ctl -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1");
        }
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    // A new, empty database; returns its connection URI.
    std::string freshDatabase(const std::string& hint) {
        std::string name = "t" + std::to_string(++databases_) + "_";
        for (const char c : hint) {
            if (name.size() < 60) {
                name +=
                    std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
            }
        }
        execute(uri("postgres"), "CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0");
        return uri(name);
    }

    std::string uri(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + dir_;
    }

    // Stops the server (fast: every client is told), and starts it again on the same data.
    bool stop() { return asOwner("pg_ctl -D " + dir_ + "/data -m fast -w stop > /dev/null 2>&1") == 0; }
    bool start() {
        return asOwner(
                   "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
                   " -c listen_addresses='' -c fsync=off -c max_connections=200\" start > /dev/null 2>&1") ==
               0;
    }

    // The path of one of the installed server's programs (pg_dump, pg_restore, ...).
    std::string program(const std::string& name) const { return bin_ + "/" + name; }

    // Runs one statement; returns the values of its rows, each row's joined by '|', rows by '\n'.
    static std::string execute(const std::string& uri, const std::string& sql) {
        PGconn* const conn = PQconnectdb(uri.c_str());
        std::string out;
        if (PQstatus(conn) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot connect to the test database: " << PQerrorMessage(conn);
        } else {
            PGresult* const result = PQexec(conn, sql.c_str());
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
            }
            for (int row = 0; row < PQntuples(result); ++row) {
                for (int column = 0; column < PQnfields(result); ++column) {
                    out += (column ? "|" : "") + std::string(PQgetvalue(result, row, column));
                }
                out += "\n";
            }
            PQclear(result);
        }
        PQfinish(conn);
        return out;
    }

    // The folder of the installed server's binaries: QUARVEL_PG_BIN, else the newest Debian one.
    static std::string binaries() {
        if (const char* const told = std::getenv("QUARVEL_PG_BIN")) {
            return told;
        }
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
                found.push_back((entry.path() / "bin").string());
            }
        }
        std::sort(found.begin(), found.end());
        return found.empty() ? std::string() : found.back();
    }

private:
    Postgres() = default;

    // A command of the server's binaries, run as the folder's owner.
    int asOwner(const std::string& command) const {
        const std::string line = prefix_ + bin_ + "/" + command;
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string launch() {
        bin_ = binaries();
        if (bin_.empty()) {
            return "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; Debian's postgresql "
                   "package, or QUARVEL_PG_BIN)";
        }
        dir_ = testscratch::temporaryFolder("quarvel-pg");
        if (dir_.empty()) {
            return "cannot make a temporary folder";
        }
        if (geteuid() == 0) {
            const passwd* const owner = getpwnam("postgres");
            if (owner == nullptr) {
                return "running as root and there is no postgres user to run initdb as";
            }
            if (chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                return "cannot hand the temporary folder to the postgres user";
            }
            prefix_ = "runuser -u postgres -- ";
        }
        if (asOwner("initdb -D " + dir_ + "/data -U postgres -A trust -E UTF8 --no-sync > " + dir_ +
                    "/initdb.log 2>&1") != 0) {
            return "initdb failed: " + readAll(dir_ + "/initdb.log");
        }
        running_ = true;
        if (!start()) {
            return "the PostgreSQL server did not start: " + readAll(dir_ + "/log");
        }
        return std::string();
    }

    std::string bin_;
    std::string dir_;
    std::string prefix_;
    bool running_ = false;
    int databases_ = 0;
};

// The back ends a test runs against.
inline const char* const kBackends[] = {"sqlite", "postgresql"};

// A fresh database of the back end for the test `name`, under `dir` for SQLite; skips the test (empty
// result) when PostgreSQL is not at hand.
inline std::string freshDatabase(const std::string& backend, const std::string& dir,
                                 const std::string& name) {
    if (backend == "sqlite") {
        return dir + "/server.db";
    }
    std::string why;
    Postgres* const pg = Postgres::get(&why);
    return pg ? pg->freshDatabase(name) : std::string();
}

// Without PostgreSQL the test skips, or fails under CI=true (support/Dependency.h).
#define SERVERKIT_SKIP_WITHOUT(database)                            \
    do {                                                            \
        if ((database).empty()) {                                   \
            std::string why;                                        \
            serverkit::Postgres::get(&why);                         \
            QUARVEL_SKIP_WITHOUT("the PostgreSQL variant: " + why); \
        }                                                           \
    } while (0)

// Runs one statement on either back end (a file or a URI); returns its rows as Postgres::execute does.
inline std::string sql(const std::string& database, const std::string& statement) {
    if (database.rfind("postgresql://", 0) == 0) {
        return Postgres::execute(database, statement);
    }
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << database;
    } else {
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        const auto row = [](void* user, const int n, char** values, char**) {
            auto* const text = static_cast<std::string*>(user);
            for (int i = 0; i < n; ++i) {
                *text += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
            }
            *text += "\n";
            return 0;
        };
        if (sqlite3_exec(db, statement.c_str(), row, &out, &message) != SQLITE_OK) {
            ADD_FAILURE() << statement << ": " << (message ? message : "");
            sqlite3_free(message);
        }
    }
    sqlite3_close(db);
    return out;
}

// A TCP connection from `source` (any loopback address, 127.0.0.1 to 127.255.255.254) to 127.0.0.1 `port`;
// -1 when it could not be made.
inline int connectFrom(const std::string& source, const int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// `quarvel-server serve` on free loopback ports over the database `db` (with `options` of serve, and the
// environment `env` when given), stopped by SIGTERM at the end.
class RunningServer {
public:
    RunningServer(const std::string& dir, const std::string& db, const std::vector<std::string>& options = {},
                  const std::vector<std::string>& env = {})
        : dir_(dir) {
        out_ = dir + "/serve-stdout.txt";
        std::vector<std::string> arguments = {"--db", db, "serve", "--ports", "0,0"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        pid_ = spawn(arguments, "", out_, dir + "/serve-stderr.txt", env);
        // The listening line is the sign that both ports (and the metrics port, when asked for) take
        // requests.
        const std::regex line(
            "quarvel-server: listening on 127\\.0\\.0\\.1 ad=([0-9]+) user=([0-9]+)( "
            "metrics=(.+):([0-9]+))?\n");
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            std::smatch match;
            const std::string text = readAll(out_);
            if (std::regex_match(text, match, line)) {
                ad = std::stoi(match[1]);
                user = std::stoi(match[2]);
                if (match[3].matched) {
                    metricsHost = match[4];
                    metrics = std::stoi(match[5]);
                }
                return;
            }
            usleep(10000);
        }
        ADD_FAILURE() << "quarvel-server did not say where it listens: "
                      << readAll(dir + "/serve-stderr.txt");
    }
    ~RunningServer() {
        if (pid_ > 0) {
            stop();
        }
    }
    // Sends the signal and returns the exit status.
    int stop(const int signal = SIGTERM) {
        kill(pid_, signal);
        const int status = waitFor(pid_);
        pid_ = -1;
        return status;
    }

    // What it has logged so far.
    std::string log() const { return readAll(dir_ + "/serve-stderr.txt"); }

    int ad = 0;
    int user = 0;
    // Where /metrics is served, with --metrics-port; 0 without.
    std::string metricsHost;
    int metrics = 0;

private:
    std::string dir_;
    std::string out_;
    pid_t pid_ = -1;
};

}  // namespace serverkit
