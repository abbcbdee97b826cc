// Runs a program as a user's shell would, with a few environment variables changed, and keeps what it
// printed. Shared by the tests that start the quarvel executable or a content tool; `start` and `wait` are
// for a test that does something to the program while it runs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace runprogram {

struct Outcome {
    int status = -1;     // the exit status, or 128 + the signal that ended it; -1 when it did not start
    std::string output;  // stdout and stderr together

    size_t lines() const {
        size_t count = 0;
        for (const char c : output) {
            count += c == '\n' ? 1 : 0;
        }
        return count;
    }
};

// Starts words[0] (a path: PATH is not searched) and does not wait: its process id, or -1 when it could not
// start. `environment` holds NAME=VALUE words that replace (or add to) the test's own; `log` receives the
// output (stdout and stderr together); a `directory` that is not empty is where the program starts.
inline pid_t start(std::vector<std::string> words, const std::vector<std::string>& environment,
                   const std::string& log, const std::string& directory = "") {
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string& mine : environment) {
            replaced = replaced || variable.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// How a started program ended: its exit status, or 128 + the signal that ended it.
inline int wait(const pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for a program `start` returned and reads what it printed into `log`.
inline Outcome finish(const pid_t pid, const std::string& log) {
    Outcome outcome;
    if (pid > 0) {
        outcome.status = wait(pid);
    }
    std::ifstream in(log);
    outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

// Runs the program to its end; the arguments are those of `start`.
inline Outcome run(std::vector<std::string> words, const std::vector<std::string>& environment,
                   const std::string& log, const std::string& directory = "") {
    const pid_t pid = start(std::move(words), environment, log, directory);
    return finish(pid, log);
}

}  // namespace runprogram
