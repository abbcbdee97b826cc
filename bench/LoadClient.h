// The wire of the command server as its load benchmarks speak it: request bodies, the command of a reply,
// one HTTP client per simulated player, the server under load started and stopped, and what a phase of
// load measured. Shared by server_load and
// server_scale.
#pragma once

#include <curl/curl.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"

extern char** environ;

namespace loadclient {

inline std::string bytesOf(const OutputStream& out) {
    std::string bytes(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

inline std::string body(const int cmd, const OutputStream& payload = OutputStream()) {
    OutputStream out;
    out.writeInt(cmd);
    const std::string bytes = bytesOf(payload);
    out.writeBuf(bytes.data(), static_cast<int>(bytes.size()));
    const std::string whole = bytesOf(out);
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(whole.data()),
                           static_cast<int>(whole.size()));
}

inline std::string withString(const int cmd, const std::string& a, const std::string* b = nullptr) {
    OutputStream out;
    out.writeUTF(a);
    if (b) {
        out.writeUTF(*b);
    }
    return body(cmd, out);
}

// The command number of a "data=" reply, or -1.
inline int replyCmd(const std::string& text, std::string* payload = nullptr) {
    if (text.rfind("data=", 0) != 0) {
        return -1;
    }
    int count = 0;
    const std::string bytes = ZBase64::Decode(text.data() + 5, static_cast<int>(text.size()) - 5, count);
    if (bytes.size() < 4) {
        return -1;
    }
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    const int cmd = in.readInt();
    if (payload) {
        *payload = bytes.substr(4);
    }
    return cmd;
}

inline size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// How a client treats its connection after each request.
enum class Connections {
    KeptAlive,
    // A new connection for every request, which the client closes once it has the reply (as the game does).
    ClientCloses,
    // A new connection for every request, with "Connection: close", so the server closes it.
    ServerCloses,
};

class Client {
public:
    Client(const bool keepAlive, const int source)
        : Client(keepAlive ? Connections::KeptAlive : Connections::ClientCloses, source) {}
    // `source`: the loopback address the client connects from. Each client has its own, so that the many
    // closed connections waiting out their time on the client side do not make the kernel hunt for a
    // free port on every connect (which would be measured as the server's latency).
    Client(const Connections connections, const int source) : curl_(curl_easy_init()) {
        const std::string from = "host!127.0.0." + std::to_string(2 + source % 250);
        curl_easy_setopt(curl_, CURLOPT_INTERFACE, from.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        if (connections != Connections::KeptAlive) {
            curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
        }
        if (connections == Connections::ServerCloses) {
            headers_ = curl_slist_append(nullptr, "Connection: close");
            curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        }
    }
    ~Client() {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The reply body, or nothing when the transfer failed or the status was not 200.
    bool post(const std::string& url, const std::string& text, std::string& reply) {
        reply_.clear();
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, text.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(text.size()));
        long status = 0;
        const bool done = curl_easy_perform(curl_) == CURLE_OK &&
                          curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                          status == 200;
        reply = reply_;
        return done;
    }

private:
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    std::string reply_;
};

// Starts the program the first word names; its standard output goes to `out`, or nowhere when negative,
// and with `quietErrors` its standard error goes nowhere too. -1 when it cannot start.
inline pid_t spawn(std::vector<std::string> words, const int out, const bool quietErrors = false) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (quietErrors) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// CPUs by number, for pinning each part of a benchmark (clients, servers, database) to its own.
using Cores = std::vector<int>;

// The CPUs this process may run on, ascending.
inline Cores allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    Cores cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cores.push_back(cpu);
            }
        }
    }
    return cores;
}

// "0-3,8,10-11"; "-" for none.
inline std::string coresText(Cores cores) {
    if (cores.empty()) {
        return "-";
    }
    std::sort(cores.begin(), cores.end());
    cores.erase(std::unique(cores.begin(), cores.end()), cores.end());
    std::string text;
    for (size_t i = 0; i < cores.size();) {
        size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ",") + std::to_string(cores[i]) +
                (j > i ? "-" + std::to_string(cores[j]) : std::string());
        i = j + 1;
    }
    return text;
}

// "0-3,8" read back; nothing for a text that is not such a list.
inline std::optional<Cores> parseCores(const std::string& text) {
    Cores cores;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, end - at);
        int first = -1;
        int last = -1;
        char extra = 0;
        const int read = std::sscanf(part.c_str(), "%d-%d%c", &first, &last, &extra);
        if (read == 1) {
            last = first;
        } else if (read != 2) {
            return std::nullopt;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE) {
            return std::nullopt;
        }
        for (int cpu = first; cpu <= last; ++cpu) {
            cores.push_back(cpu);
        }
        at = end + 1;
    }
    if (cores.empty()) {
        return std::nullopt;
    }
    return cores;
}

// Puts the calling thread on `cores` (empty: leaves it). Threads and processes it starts from then on
// inherit them: that is how each part of a benchmark gets its own.
inline void pin(const Cores& cores) {
    if (cores.empty()) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cores) {
        CPU_SET(cpu, &set);
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "could not pin to cores %s: %s\n", coresText(cores).c_str(),
                     std::strerror(errno));
    }
}

// Runs `job` with the calling thread on `cores` (empty: where it is), then puts it back where it was.
template <typename Job>
void onCores(const Cores& cores, Job&& job) {
    cpu_set_t before;
    CPU_ZERO(&before);
    const bool pinned = !cores.empty() && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
        pin(cores);
    }
    job();
    if (pinned) {
        sched_setaffinity(0, sizeof before, &before);
    }
}

struct Server {
    pid_t pid = -1;
    int ad = 0;
    int user = 0;
};

// `program` (quarvel-server) serving the database on free loopback ports, on `cores` (empty: wherever this
// process may run), read off the line it prints when it listens. Its request log goes nowhere, but writing
// it is still measured. A server that does not say where it listens ends the benchmark `who` names.
inline Server startServer(const std::string& program, const std::string& db, const char* who,
                          const Cores& cores = {}) {
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0) {
        return Server{};
    }
    Server server;
    onCores(cores, [&] {
        server.pid = spawn({program, "--db", db, "serve", "--ports", "0,0"}, pipeEnds[1], true);
    });
    close(pipeEnds[1]);
    std::string line;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(pipeEnds[0]);
    if (std::sscanf(line.c_str(), "quarvel-server: listening on %*s ad=%d user=%d", &server.ad,
                    &server.user) != 2) {
        std::fprintf(stderr, "%s: quarvel-server did not start: %s\n", who, line.c_str());
        std::exit(1);
    }
    return server;
}

inline void stopServer(const Server& server) {
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
}

// CPU seconds the process has used so far (user and system), from /proc.
inline double cpuSeconds(const pid_t pid) {
    std::FILE* const file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // The fields after the command name, which is in parentheses and may hold spaces.
    const char* const after = std::strrchr(text, ')');
    unsigned long user = 0;
    unsigned long system = 0;
    if (n == 0 || after == nullptr ||
        std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) {
        return 0;
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Phase {
    long requests = 0;
    double serverCpu = 0;  // seconds
    long errors = 0;
    double seconds = 0;
    std::vector<double> latencies;  // milliseconds, sorted

    double percentile(const double p) const {
        if (latencies.empty()) {
            return 0;
        }
        const size_t at =
            std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())));
        return latencies[at];
    }
};

}  // namespace loadclient
