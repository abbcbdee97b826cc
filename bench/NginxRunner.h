// nginx as the reference the command server's accepting is measured against: started on a free loopback
// port of its own with a configuration that answers every request with one fixed reply (`return 200`),
// as an unprivileged process whose pid file, logs and temporary folders are in a scratch folder, and
// stopped after. Its CPU is the master's and every worker's, from /proc.
#pragma once

#include <dirent.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"

namespace loadclient {

class Nginx {
public:
    // Where Debian's package puts it.
    static constexpr const char* kProgram = "/usr/sbin/nginx";
    // The user nginx runs as when this benchmark runs as root.
    static constexpr uid_t kNobody = 65534;

    static bool available() { return access(kProgram, X_OK) == 0; }

    // `reply`: the body of every answer; `workers`: its worker processes, one per thread of the server
    // it is compared with. Empty (pid() < 0) when it could not be started.
    Nginx(const std::string& reply, const unsigned workers, const Cores& cores) {
        dir_ = std::filesystem::temp_directory_path() / ("quarvel-nginx-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        port_ = freePort();
        if (port_ == 0 || !writeConfig(reply, workers)) {
            return;
        }
        const bool root = geteuid() == 0;
        if (root && chown(dir_.c_str(), kNobody, kNobody) != 0) {
            return;
        }
        const std::string prefix = dir_.string() + "/";
        const std::string config = prefix + "nginx.conf";
        const std::string errors = prefix + "error.log";
        onCores(cores, [&] {
            pid_ = fork();
            if (pid_ == 0) {
                // Never as root: the benchmark needs no privilege, and nginx is given none.
                if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                    _exit(127);
                }
                execl(kProgram, kProgram, "-p", prefix.c_str(), "-c", config.c_str(), "-e", errors.c_str(),
                      static_cast<char*>(nullptr));
                _exit(127);
            }
        });
        if (pid_ > 0 && !waitListening()) {
            std::fprintf(stderr, "nginx did not start; its log: %s/error.log\n", dir_.c_str());
            stop();
        }
    }
    ~Nginx() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    pid_t pid() const { return pid_; }
    int port() const { return port_; }

    // CPU seconds of the master and its workers so far.
    double cpu() const {
        double seconds = pid_ > 0 ? cpuSeconds(pid_) : 0;
        for (const pid_t worker : workers()) {
            seconds += cpuSeconds(worker);
        }
        return seconds;
    }

    void stop() {
        if (pid_ > 0) {
            // Its fast shutdown: the workers go with the master.
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        if (fd >= 0) {
            close(fd);
        }
        return port;
    }

    bool writeConfig(const std::string& reply, const unsigned workers) const {
        // The reply goes inside single quotes: one that holds a quote or a backslash is not a fair test.
        if (reply.find_first_of("'\\") != std::string::npos) {
            return false;
        }
        const std::string d = dir_.string();
        std::ofstream out(dir_ / "nginx.conf");
        out << "daemon off;\nworker_processes " << workers << ";\npid " << d << "/nginx.pid;\n"
            << "error_log " << d
            << "/error.log;\nevents { worker_connections 8192; }\nhttp {\n"
            // A line per request, written where the server's own goes in the benchmark.
            << "    access_log /dev/null;\n"
            << "    client_body_temp_path " << d << "/body;\n    proxy_temp_path " << d << "/proxy;\n"
            << "    fastcgi_temp_path " << d << "/fastcgi;\n    uwsgi_temp_path " << d << "/uwsgi;\n"
            << "    scgi_temp_path " << d << "/scgi;\n    default_type text/plain;\n"
            << "    server {\n        listen 127.0.0.1:" << port_ << ";\n"
            << "        location / { return 200 '" << reply << "'; }\n    }\n}\n";
        return static_cast<bool>(out);
    }

    bool waitListening() const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            int status = 0;
            if (up) {
                return true;
            }
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The master's children, found by their parent in /proc.
    std::vector<pid_t> workers() const {
        std::vector<pid_t> found;
        DIR* const proc = opendir("/proc");
        if (proc == nullptr) {
            return found;
        }
        while (const dirent* const entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) {
                continue;
            }
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const size_t after = text.rfind(')');
            int parent = 0;
            if (after != std::string::npos && std::sscanf(text.c_str() + after + 2, "%*c %d", &parent) == 1 &&
                parent == pid_) {
                found.push_back(pid);
            }
        }
        closedir(proc);
        return found;
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace loadclient
