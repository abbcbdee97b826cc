/*
 * Starts virtual X servers as child processes and stops them again: one for the whole test run,
 * and more on request with a screen of another size. A GoogleTest environment, registered during
 * static initialisation, tries displays 90 to 99 before the first test and exports the one that
 * works. Its outcome is kept in one shared string, which startError() hands to the tests.
 * XvfbScreen does the same for its own lifetime on displays 100 to 119, but leaves the environment
 * variables alone. Both rely on startXvfb, which succeeds only after the server's socket accepts a
 * connection, and on stopXvfb, which also reaps the child.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace windowed_test {

namespace {

constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 99;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr size_t kMaxLogBytes = 2048;

// A function-local static is built on first use, so it does not depend on the order of static
// initialisation. The initial text is what a test sees if SetUp has not run; SetUp replaces it
// with a failure or clears it.
std::string& errorText() {
    static std::string text = "the Xvfb test environment never ran";
    return text;
}

bool exists(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0;
}

std::string socketPath(int display) {
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

// Tries a real connection, because the socket file alone does not show that a server is listening
// behind it.
bool accepting(int display) {
    const std::string path = socketPath(display);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and the copy stops one byte short, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The start of what the server said, for the failure message.
std::string readLog(const std::string& path) {
    std::array<char, kMaxLogBytes> buffer = {};
    FILE* const file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::string();
    }
    const size_t length = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    std::string text(buffer.data(), length);
    // When the text is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // so the whole string is erased.
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
}

const char* findXvfb() {
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return nullptr;
}

void stopXvfb(pid_t pid);

// Sets `started` only on success, so the caller's pid keeps its old value after a failure; `why`
// is set only on failure. Every path after mkstemp removes the log file.
bool startXvfb(const char* program, int display, const std::string& screen, pid_t& started,
               std::string& why) {
    char logTemplate[] = "/tmp/quarvel-xvfb-XXXXXX";
    const int logFd = mkstemp(logTemplate);
    if (logFd < 0) {
        why = std::string("mkstemp: ") + std::strerror(errno);
        return false;
    }
    // Only the unique name is needed here: the child opens the file itself as its standard error.
    close(logFd);
    const std::string logPath = logTemplate;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_TRUNC, 0);
    const std::string name = ":" + std::to_string(display);
    // The list must end in a null pointer. -noreset keeps the server from resetting itself when
    // its last client disconnects, which happens between tests that open and close their windows.
    std::array<const char*, 9> argv = {program,     name.c_str(), "-screen",  "0",    screen.c_str(),
                                       "-nolisten", "tcp",        "-noreset", nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number instead of setting errno.
        why = std::string("posix_spawn: ") + std::strerror(spawned);
        unlink(logPath.c_str());
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked before the socket, so a server that quit at once is reported with its own
        // message and not waited for until the deadline. This call also reaps it, so there is
        // nothing left to stop.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            why = "Xvfb exited: " + readLog(logPath);
            unlink(logPath.c_str());
            return false;
        }
        if (accepting(display)) {
            started = pid;
            // The running server keeps its open descriptor, so removing the name does not disturb
            // its output.
            unlink(logPath.c_str());
            return true;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // The 10 is written out here and has to follow kStartTimeout.
    why = "no socket after 10 s: " + readLog(logPath);
    unlink(logPath.c_str());
    stopXvfb(pid);
    return false;
}

// Asks politely first, then kills after kStopTimeout. waitpid gives 0 only while the child still
// runs, so the loop ends once it is reaped or if the wait itself fails.
void stopXvfb(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // This wait may block, since SIGKILL cannot be ignored; it keeps the child from
            // staying a zombie.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

// GoogleTest owns the registered object and calls SetUp before the first test and TearDown after
// the last. SetUp raises no test failure itself; tests learn of one through startError().
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* const program = findXvfb();
        if (!program) {
            errorText() = "cannot start Xvfb: no executable at /usr/bin/Xvfb or /usr/local/bin/Xvfb";
            return;
        }
        std::string failures;
        for (int display = kFirstDisplay; display <= kLastDisplay; ++display) {
            const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
            // Either file marks the display as taken, even if it was left behind by a server that
            // has gone.
            if (exists(socketPath(display)) || exists(lock)) {
                continue;
            }
            std::string why;
            if (startXvfb(program, display, "1280x1024x24", pid_, why)) {
                const std::string name = ":" + std::to_string(display);
                setenv("DISPLAY", name.c_str(), 1);
                setenv("SDL_VIDEODRIVER", "x11", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                errorText().clear();
                return;
            }
            failures += "\n:" + std::to_string(display) + ": " + why;
        }
        // Displays passed over as taken are not listed. If :90 is taken and :91 fails, the details
        // start at ":91: "; "(all in use)" appears only when no start was tried.
        errorText() = "cannot start Xvfb on any display :" + std::to_string(kFirstDisplay) +
                      "..:" + std::to_string(kLastDisplay) + (failures.empty() ? " (all in use)" : failures);
    }

    void TearDown() override {
        // The pid stays -1 when nothing started, and kill with -1 would signal every process the
        // user may signal.
        if (pid_ > 0) {
            stopXvfb(pid_);
        }
    }

private:
    pid_t pid_ = -1;
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

const std::string& XvfbServer::startError() {
    return errorText();
}

XvfbScreen::XvfbScreen(const std::string& screen) {
    const char* const program = findXvfb();
    if (!program) {
        error_ = "no Xvfb executable";
        return;
    }
    // Above the shared server's displays, so the two never race for one.
    for (int display = kLastDisplay + 1; display <= kLastDisplay + 20; ++display) {
        if (exists(socketPath(display)) || exists("/tmp/.X" + std::to_string(display) + "-lock")) {
            continue;
        }
        std::string why;
        if (startXvfb(program, display, screen, pid_, why)) {
            display_ = ":" + std::to_string(display);
            error_.clear();
            return;
        }
        // Reasons pile up one per line; a later success clears them, so a non-empty error means
        // that no server runs.
        error_ += why + "\n";
    }
    if (error_.empty()) {
        error_ = "no free display";
    }
}

XvfbScreen::~XvfbScreen() {
    if (pid_ > 0) {
        stopXvfb(pid_);
    }
}

}  // namespace windowed_test
