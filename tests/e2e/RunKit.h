// Runs the quarvel executable for the end-to-end tests of the frame log and the renderer: a scratch folder
// of the test's own under the build tree, and the program's exit status with its output in that folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Scratch.h"

extern char** environ;

namespace runkit {

inline std::string scratch(const std::string& name) {
    return testscratch::folder("e2e-scratch", name);
}

// The exit status (128 + signal when killed); stdout and stderr go to dir/output.txt.
inline int runQuarvel(std::vector<std::string> words, const std::string& dir) {
    words.insert(words.begin(), QUARVEL_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string log = dir + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

}  // namespace runkit
