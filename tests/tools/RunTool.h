// Runs a program with arguments and captures how it ended and what it printed, for the tests of the content
// tools (and any test that needs to start a program and read its output).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace testtools {

struct ToolRun {
    int status = -1;     // the exit status; 128 + the signal when killed; -1 when it could not start
    std::string output;  // stdout and stderr together, in the order they were written
};

// `program` is a path (no search of PATH). Output goes through a temporary file so that a program that
// prints a lot can never block on a full pipe.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    char logName[] = "/tmp/quarvel-tool-output-XXXXXX";
    const int logFd = mkstemp(logName);
    ToolRun run;
    if (logFd < 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(logFd);
    std::ifstream in(logName, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(logName);
    return run;
}

// A tool built beside the tests, by its name.
inline std::string toolPath(const std::string& name) {
    return std::string(QUARVEL_TOOLS_DIR) + "/" + name;
}

}  // namespace testtools
