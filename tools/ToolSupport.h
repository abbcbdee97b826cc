// What every content tool shares: the command line, failing with the file (and for JSON the field) that is
// wrong, reading and writing whole files, and JSON fields read with their path in every message.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// A failure that ends the tool: `where` is the file, then ": " and the field path when there is one.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

// A command line the tool cannot run: "<tool>: <message> (see <tool> --help)", exit status 2.
class UsageError : public ToolError {
public:
    explicit UsageError(const std::string& message) : ToolError(message) {}
};

// Runs `body` with the tool's operands, read by the shared parser: --help or -h prints `usage`, --version
// the version, and both exit 0; a wrong command line or a UsageError exits 2 with its one line; a ToolError
// prints "<tool>: <message>" to standard error and exits 1; so does any other exception.
int runTool(int argc, char** argv, const char* usage, int (*body)(const std::vector<std::string>& operands));

// The same for a tool with options and no operands: `body` gets the options in the order given.
int runTool(int argc, char** argv, const char* usage, const std::vector<cli::CommandLine::Option>& options,
            int (*body)(const std::vector<cli::CommandLine::Word>& words));

std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
// Creates the folders above `path`.
void makeParentDirectories(const std::string& path);

// While it lives, the engine's log lines go here instead of to standard error: the game's readers say why
// they refuse a file through the log, and a tool gives that reason as its own message.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Empty when nothing was logged.
    const std::string& first() const { return first_; }
    const std::string& last() const { return last_; }

private:
    std::string first_;
    std::string last_;
};

// A JSON value with where it came from, so that every error names the file and the field:
// "assets/content/buttons/round.json: frames[2].items[0].dx: expected a number".
class Field {
public:
    // Parses the whole file; a syntax error names the file, line and column.
    static Field parseFile(const std::string& path, nlohmann::json& storage);
    Field(const std::string& file, const std::string& path, const nlohmann::json& value);

    bool has(const std::string& key) const;
    Field operator[](const std::string& key) const;  // the field must exist
    Field operator[](size_t index) const;
    size_t size() const;  // of an array; an error for anything else

    int asInt() const;
    float asFloat() const;
    bool asBool() const;
    std::string asString() const;
    // The optional forms give the fallback when the key is absent (but still check the type when present).
    int intOr(const std::string& key, int fallback) const;
    float floatOr(const std::string& key, float fallback) const;
    bool boolOr(const std::string& key, bool fallback) const;
    std::string stringOr(const std::string& key, const std::string& fallback) const;

    bool isArray() const { return value_->is_array(); }
    bool isObject() const { return value_->is_object(); }
    const nlohmann::json& json() const { return *value_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }

    // Throws a ToolError naming this field.
    [[noreturn]] void fail(const std::string& message) const;

private:
    std::string file_;
    std::string path_;
    const nlohmann::json* value_ = nullptr;
};

}  // namespace tools
