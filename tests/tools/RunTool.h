// Runs a content tool with arguments through the shared program runner and captures how it ended and what
// it printed, for the tests of the content tools.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/RunProgram.h"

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
    char logName[] = "/tmp/quarvel-tool-output-XXXXXX";
    const int logFd = mkstemp(logName);
    ToolRun run;
    if (logFd < 0) {
        return run;
    }
    close(logFd);
    const runprogram::Outcome outcome = runprogram::run(words, {}, logName);
    std::remove(logName);
    run.status = outcome.status;
    run.output = outcome.output;
    return run;
}

// A tool built beside the tests, by its name.
inline std::string toolPath(const std::string& name) {
    return std::string(QUARVEL_TOOLS_DIR) + "/" + name;
}

}  // namespace testtools
