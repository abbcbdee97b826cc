// The command line of every program of the project (the game, the command server, the level lab and the
// content tools), read by one parser over getopt_long, so that all of them take `--name VALUE` and
// `--name=VALUE` alike, know -h, --help and --version, and say what is wrong in one line.
#pragma once

#include <string>
#include <vector>

namespace cli {

class CommandLine {
public:
    // The exit status of a program whose command line is wrong.
    static constexpr int USAGE_ERROR = 2;

    enum class Takes {
        Nothing,
        Value,
        // `--name=VALUE`; or, in a program that takes no operands, the next word when it does not begin with
        // '-'.
        OptionalValue,
    };

    struct Option {
        std::string name;  // without the dashes
        Takes takes = Takes::Nothing;
    };

    // One word of the command line (with its value, for an option), in the order given.
    struct Word {
        std::string option;  // the option's name; empty for an operand
        std::string value;   // the option's value, or the operand itself
        bool hasValue = false;

        bool isOperand() const { return option.empty(); }
    };

    // --help (and -h) and --version are known to every program, besides `options`.
    CommandLine(std::vector<Option> options, bool takesOperands);

    // Reads argv[1] .. argv[argc - 1]. Names are taken in full only, so that a new option never changes
    // what a shortened one meant; `--` ends the options. False, with `error` a line without the program's
    // name, for a word no option has, a missing value, a value for an option that takes none, or an
    // operand where the program takes none. Not reentrant (getopt_long's state is global): a program
    // reads its command line once, on its main thread.
    bool parse(int argc, const char* const* argv, std::string& error);

    bool help() const { return help_; }
    bool version() const { return version_; }
    // Every option and operand but --help and --version, in the order given.
    const std::vector<Word>& words() const { return words_; }
    std::vector<std::string> operands() const;

    // A whole decimal number in [low, high], digits only: "12x", "+5", " 5" and "" are refused rather
    // than read as something else.
    static bool wholeNumber(const std::string& text, long long low, long long high, long long& value);

    // Prints "PROGRAM: MESSAGE (see PROGRAM --help)" on standard error; returns USAGE_ERROR.
    static int usageError(const std::string& program, const std::string& message);

private:
    // False, with `error` said, in a program that takes no operands.
    bool addOperand(const char* word, std::string& error);
    // The option getopt_long just took, with the value it found (or, for an optional one, the next word).
    void addOption(const Option& given, int argc, char* const* args);

    std::vector<Option> options_;
    bool takesOperands_ = false;
    bool help_ = false;
    bool version_ = false;
    std::vector<Word> words_;
};

}  // namespace cli
