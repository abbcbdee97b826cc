// dependency_gate COMMAND [ARGS...]: runs a test script and ends as it did, except that a skip (exit 77,
// which the script gives when something it needs is missing) fails under CI=true. CTest runs the suite's
// scripts through it, so that they follow the rule of Dependency.h as the C++ tests do.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/Dependency.h"

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: dependency_gate COMMAND [ARGS...]\n", stderr);
        return 2;
    }
    std::vector<char*> words(argv + 1, argv + argc);
    words.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, words[0], nullptr, nullptr, words.data(), environ);
    if (failed != 0) {
        std::fprintf(stderr, "dependency_gate: cannot start %s: %s\n", words[0], std::strerror(failed));
        return 127;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "dependency_gate: lost %s: %s\n", words[0], std::strerror(errno));
            return 127;
        }
    }
    if (!WIFEXITED(status)) {
        return 128 + WTERMSIG(status);
    }
    const int code = WEXITSTATUS(status);
    if (code == dependency::SKIPPED && dependency::required()) {
        std::string command;
        for (int i = 1; i < argc; ++i) {
            command += std::string(i > 1 ? " " : "") + argv[i];
        }
        std::printf(
            "dependency_gate: '%s' skipped for something missing (exit %d): a failure under CI=true\n",
            command.c_str(), code);
        return 1;
    }
    return code;
}
