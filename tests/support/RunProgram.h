// Runs a program to its end as a user's shell would, with a few environment variables changed, and keeps
// what it printed. Shared by the tests that start the quarvel executable with an environment of their own.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace runprogram {

struct Outcome {
    int status = -1;     // the exit status, or 128 + the signal that ended it
    std::string output;  // stdout and stderr together

    size_t lines() const {
        size_t count = 0;
        for (const char c : output) {
            count += c == '\n' ? 1 : 0;
        }
        return count;
    }
};

// `environment` holds NAME=VALUE words that replace (or add to) the test's own; `log` receives the output;
// a `directory` that is not empty is where the program starts.
inline Outcome run(std::vector<std::string> words, const std::vector<std::string>& environment,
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
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

}  // namespace runprogram
