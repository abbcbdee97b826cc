// The commands of quarvel-server's command line, each in the file of what it does (Serve.cpp, Admin.cpp), and
// the command line as they read it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Config.h"
#include "cli/CommandLine.h"

namespace server::commands {

// A command line that asks for what cannot be: the program says so and how it is used.
struct UsageError {
    std::string message;
};

// The options every command takes.
inline const std::vector<std::string> kGlobalOptions = {"db", "check", "config"};

// The command line once read: the words that are no option, with a cursor, and the options by name, over
// those of the configuration file.
class Args {
public:
    Args(const cli::CommandLine& line, std::vector<server::ConfigEntry> config)
        : words_(line.words()), config_(std::move(config)) {
        for (const cli::CommandLine::Word& word : words_) {
            if (word.isOperand()) {
                operands_.push_back(word.value);
            }
        }
    }
    bool empty() const { return next_ >= operands_.size(); }
    const std::string& peek() const { return operands_[next_]; }
    std::string take(const std::string& what) {
        if (empty()) {
            throw UsageError{"missing " + what};
        }
        return operands_[next_++];
    }
    void done() const {
        if (!empty()) {
            throw UsageError{"unexpected argument: " + peek()};
        }
    }
    // The option's value where it was given (the last time, when given more than once), else the
    // configuration file's.
    std::optional<std::string> option(const std::string& name) const {
        std::optional<std::string> value;
        for (const server::ConfigEntry& entry : config_) {
            if (entry.key == name) {
                value = entry.value;
            }
        }
        for (const cli::CommandLine::Word& word : words_) {
            if (word.option == name) {
                value = word.value;
            }
        }
        return value;
    }
    // Every value the option was given on the command line, in order, else the configuration file's.
    std::vector<std::string> options(const std::string& name) const {
        std::vector<std::string> values;
        for (const cli::CommandLine::Word& word : words_) {
            if (word.option == name) {
                values.push_back(word.value);
            }
        }
        if (values.empty()) {
            for (const server::ConfigEntry& entry : config_) {
                if (entry.key == name) {
                    values.push_back(entry.value);
                }
            }
        }
        return values;
    }
    // Refuses an option that belongs to another command.
    void onlyOptions(const std::string& command, const std::vector<std::string>& names) const {
        for (const cli::CommandLine::Word& word : words_) {
            const bool global =
                std::find(kGlobalOptions.begin(), kGlobalOptions.end(), word.option) != kGlobalOptions.end();
            if (!word.isOperand() && !global &&
                std::find(names.begin(), names.end(), word.option) == names.end()) {
                throw UsageError{"unknown option of " + command + ": --" + word.option};
            }
        }
    }

private:
    std::vector<cli::CommandLine::Word> words_;
    std::vector<server::ConfigEntry> config_;
    std::vector<std::string> operands_;
    size_t next_ = 0;
};

// `serve`: listens until SIGTERM or SIGINT.
int serve(const std::string& db, Args& args);
// Whether `serve` has read its command line: from then on a failure is a line of the log, with its time.
bool serving();

// The administration.
int note(const std::string& db, Args& args);
int ad(const std::string& db, Args& args);
int account(const std::string& db, Args& args);
int accounts(const std::string& db, Args& args);
int backup(const std::string& db, Args& args, bool restoring);

}  // namespace server::commands
