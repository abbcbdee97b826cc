/*
 * Opens the run's log file in the state folder and heads it with the version and local start time;
 * where that fails, a warning goes out through the log as it stands.
 */
#include "host/HostLog.h"

#include <ctime>
#include <string>

#include "Version.h"
#include "engine/Log.h"
#include "host/HostFolders.h"

void openWindowLog(const bool verbose) {
    const std::string path = defaultStateDirectory() + "/quarvel.log";
    std::string error;
    // The folder has to be there before the file is opened; a failure of either ends up here.
    if (!makeParentFolders(path, error) || !engine::Log::openFile(path, verbose, error)) {
        engine::Log::write("quarvel", "no log file (%s): the whole log stays here", error.c_str());
        return;
    }
    const std::time_t now = std::time(nullptr);
    char started[32] = {};
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S %z", std::localtime(&now));
    engine::Log::info("quarvel", "quarvel %s, started %s", QUARVEL_VERSION, started);
}
