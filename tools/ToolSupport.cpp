/*
 * Gives command-line tools a common frame and common helpers. runTool parses the arguments,
 * answers help and version itself, and otherwise runs the tool's body, turning its exceptions into
 * a message and an exit status. The file helpers and Field report trouble by throwing ToolError
 * with the path in its message, so a body need not check each step. Field walks a parsed JSON
 * document, extending its path with every step, and points into storage that the caller owns.
 * LogCapture holds the engine's log sink for as long as it lives.
 */
#include "ToolSupport.h"

#include "Version.h"
#include "engine/Log.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

namespace {

// Below every tool's own text in its --help.
const char* const kStandardOptions =
    "  -h, --help         this text\n"
    "  --version          print the version and exit\n";

// Parses the command line and runs `body` on it, turning its failures into the tool's exit status.
template <typename Body>
int runParsed(int argc, char** argv, const char* usage, cli::CommandLine line, const Body& body) {
    // The last part of argv[0], so "bin/pack" reports itself as "pack"; argc may be 0, when there
    // is no argv[0] to read.
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tool";
    std::string error;
    if (!line.parse(argc, argv, error)) {
        return cli::CommandLine::usageError(name, error);
    }
    // Help is looked at before version, so it wins when both are given; the body runs for neither.
    if (line.help()) {
        std::fputs(usage, stdout);
        std::fputs(kStandardOptions, stdout);
        return 0;
    }
    if (line.version()) {
        std::printf("%s %s\n", name.c_str(), QUARVEL_VERSION);
        return 0;
    }
    // Handlers are tried in order, so UsageError stands before the general one to get usageError's
    // status instead of 1.
    try {
        return body(line);
    } catch (const UsageError& wrong) {
        return cli::CommandLine::usageError(name, wrong.what());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.what());
        return 1;
    }
}

}  // namespace

// Declares no options of the tool's own and passes the body the operands alone; the overload below
// declares options and passes the parsed words.
int runTool(int argc, char** argv, const char* usage, int (*body)(const std::vector<std::string>& operands)) {
    return runParsed(argc, argv, usage, cli::CommandLine({}, true),
                     [body](const cli::CommandLine& line) { return body(line.operands()); });
}

int runTool(int argc, char** argv, const char* usage, const std::vector<cli::CommandLine::Option>& options,
            int (*body)(const std::vector<cli::CommandLine::Word>& words)) {
    return runParsed(argc, argv, usage, cli::CommandLine(options, false),
                     [body](const cli::CommandLine& line) { return body(line.words()); });
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolError(path + ": cannot be read");
    }
    // Stream buffer iterators copy every byte, whitespace included; an empty file gives an empty
    // vector.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void makeParentDirectories(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "out.bin" has no parent, so there is nothing to create. Directories that
    // already exist are no error.
    if (!parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error) {
            throw ToolError(parent.string() + ": " + error.message());
        }
    }
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    makeParentDirectories(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream bad and the write then does nothing, so this one check
    // covers both.
    if (!out) {
        throw ToolError(path + ": cannot be written");
    }
}

LogCapture::LogCapture() {
    // The sink keeps `this`, so the object must stay alive while it is set. After lines a, b and
    // c, first_ is a and last_ is c; empty lines do not fill first_.
    engine::Log::setSink([this](const std::string&, const std::string& line) {
        if (first_.empty()) {
            first_ = line;
        }
        last_ = line;
    });
}

LogCapture::~LogCapture() {
    // Leaves an empty sink, not the one set before, so ending an inner capture would end an outer
    // one too.
    engine::Log::setSink({});
}

// The returned Field points into `storage`, which must outlive it and every Field reached from it,
// and must not be reassigned meanwhile.
Field Field::parseFile(const std::string& path, nlohmann::json& storage) {
    const std::vector<unsigned char> bytes = readFile(path);
    try {
        storage = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw ToolError(path + ": not valid JSON: " + error.what());
    }
    return Field(path, "", storage);
}

Field::Field(const std::string& file, const std::string& path, const nlohmann::json& value)
    : file_(file), path_(path), value_(&value) {}

// Always throws, so code after a failed check can rely on the type. A message reads like "a.json:
// rows[2].width: expected a whole number".
void Field::fail(const std::string& message) const {
    throw ToolError(file_ + ": " + (path_.empty() ? std::string("(top level)") : path_) + ": " + message);
}

bool Field::has(const std::string& key) const {
    // A key holding null counts as present; a value that is not an object has no keys.
    return value_->is_object() && value_->contains(key);
}

Field Field::operator[](const std::string& key) const {
    if (!value_->is_object()) {
        fail("expected an object");
    }
    const std::string child = path_.empty() ? key : path_ + "." + key;
    const auto found = value_->find(key);
    if (found == value_->end()) {
        // This Field exists only to put the missing child's path in the message; its value is
        // never read.
        Field(file_, child, *value_).fail("missing");
    }
    return Field(file_, child, *found);
}

Field Field::operator[](size_t index) const {
    if (!value_->is_array()) {
        fail("expected an array");
    }
    const std::string child = path_ + "[" + std::to_string(index) + "]";
    if (index >= value_->size()) {
        Field(file_, child, *value_).fail("missing");
    }
    return Field(file_, child, (*value_)[index]);
}

size_t Field::size() const {
    if (!value_->is_array()) {
        fail("expected an array");
    }
    return value_->size();
}

int Field::asInt() const {
    // Goes by how the number is written: 3 passes, 3.0 is refused.
    if (!value_->is_number_integer()) {
        fail("expected a whole number");
    }
    // Read wide first, so 3000000000 is reported as out of range instead of being cut down to an
    // int.
    const auto v = value_->get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) {
        fail("out of range");
    }
    return static_cast<int>(v);
}

float Field::asFloat() const {
    // Whole numbers pass too, so 2 is read as 2.0.
    if (!value_->is_number()) {
        fail("expected a number");
    }
    return value_->get<float>();
}

bool Field::asBool() const {
    if (!value_->is_boolean()) {
        fail("expected true or false");
    }
    return value_->get<bool>();
}

std::string Field::asString() const {
    if (!value_->is_string()) {
        fail("expected a string");
    }
    return value_->get<std::string>();
}

// The fallback is for an absent key only, here and in the three below: a present value of the
// wrong type, null included, still throws.
int Field::intOr(const std::string& key, int fallback) const {
    return has(key) ? (*this)[key].asInt() : fallback;
}

float Field::floatOr(const std::string& key, float fallback) const {
    return has(key) ? (*this)[key].asFloat() : fallback;
}

bool Field::boolOr(const std::string& key, bool fallback) const {
    return has(key) ? (*this)[key].asBool() : fallback;
}

std::string Field::stringOr(const std::string& key, const std::string& fallback) const {
    return has(key) ? (*this)[key].asString() : fallback;
}

}  // namespace tools
