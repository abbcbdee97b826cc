// What the command server's tests share: a scratch folder, running quarvel-server (admin commands and
// `serve` on free ports), posting over real HTTP with libcurl, and packages written and read the way the
// game does.
#pragma once

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"

extern char** environ;

namespace serverkit {

// A folder of the test's own under the build tree, emptied first.
inline std::string scratch(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUARVEL_BINARY_DIR) / "server-scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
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

// One request over loopback; status 0 when no answer came.
inline Response post(const int port, const std::string& path, const std::string& body,
                     const std::string& method = "POST") {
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
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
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

// `quarvel-server serve` on free loopback ports over the database `db`, stopped by SIGTERM at the end.
class RunningServer {
public:
    RunningServer(const std::string& dir, const std::string& db) : dir_(dir) {
        out_ = dir + "/serve-stdout.txt";
        pid_ = spawn({"--db", db, "serve", "--ports", "0,0"}, "", out_, dir + "/serve-stderr.txt");
        // The listening line is the sign that both ports take requests.
        const std::regex line("quarvel-server: listening on 127\\.0\\.0\\.1 ad=([0-9]+) user=([0-9]+)\n");
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            std::smatch match;
            const std::string text = readAll(out_);
            if (std::regex_match(text, match, line)) {
                ad = std::stoi(match[1]);
                user = std::stoi(match[2]);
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

    int ad = 0;
    int user = 0;

private:
    std::string dir_;
    std::string out_;
    pid_t pid_ = -1;
};

}  // namespace serverkit
