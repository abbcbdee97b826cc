// The test window manager (tools/window_manager.cpp) started on an X server for as long as a test needs
// it: one that grants every move, resize and full screen, or one that refuses them all.
#pragma once

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/RunProgram.h"

namespace windowed_test {

class TestWindowManager {
public:
    enum class Mode { Grant, Refuse };

    // Runs until destroyed; error() says why it could not start.
    TestWindowManager(const std::string& display, const Mode mode, const std::string& log) : log_(log) {
        pid_ = runprogram::start({QUARVEL_WINDOW_MANAGER, mode == Mode::Grant ? "grant" : "refuse"},
                                 {"DISPLAY=" + display}, log);
        if (pid_ <= 0) {
            error_ = "cannot start " + std::string(QUARVEL_WINDOW_MANAGER);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (said().find("ready") == std::string::npos) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                error_ = "the window manager ended: " + said();
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error_ = "the window manager did not start: " + said();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~TestWindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            runprogram::wait(pid_);
        }
    }

    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    const std::string& error() const { return error_; }

private:
    std::string said() const {
        std::ifstream in(log_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string log_;
    std::string error_;
    pid_t pid_ = -1;
};

}  // namespace windowed_test
