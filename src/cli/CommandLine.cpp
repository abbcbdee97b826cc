#include "cli/CommandLine.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace cli {

namespace {

// getopt_long's codes for the long options start above every character a short option could be; -h is
// the one short option, and --help shares its code.
constexpr int kFirstCode = 256;
constexpr int kHelpCode = 'h';

// The name a word of the form --name or --name=value gives.
std::string typedName(const char* word) {
    const std::string text(word + 2);
    return text.substr(0, text.find('='));
}

bool isLongWord(const char* word) {
    return word[0] == '-' && word[1] == '-';
}

// getopt_long's table: the program's options in order, then --help and --version, then the end.
std::vector<option> optionTable(const std::vector<CommandLine::Option>& options, const int versionCode) {
    std::vector<option> table;
    for (size_t i = 0; i < options.size(); ++i) {
        const CommandLine::Takes takes = options[i].takes;
        const int hasArg = takes == CommandLine::Takes::Nothing ? no_argument
                           : takes == CommandLine::Takes::Value ? required_argument
                                                                : optional_argument;
        table.push_back({options[i].name.c_str(), hasArg, nullptr, kFirstCode + static_cast<int>(i)});
    }
    table.push_back({"help", no_argument, nullptr, kHelpCode});
    table.push_back({"version", no_argument, nullptr, versionCode});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

bool known(const std::vector<option>& table, const std::string& name) {
    for (const option& entry : table) {
        if (entry.name != nullptr && name == entry.name) {
            return true;
        }
    }
    return false;
}

// What is wrong with the word getopt_long refused: a character of a word such as -x, or a whole --word.
std::string refusal(const std::vector<option>& table, char* const* args) {
    if (optopt != 0 && optopt < kFirstCode && optopt != kHelpCode) {
        return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    }
    const char* word = args[optind - 1];
    if (!isLongWord(word)) {
        return "unknown option '" + std::string(word) + "'";
    }
    const std::string name = typedName(word);
    return known(table, name) ? "--" + name + " takes no value" : "unknown option '--" + name + "'";
}

// What is wrong with the word that named an option getopt_long took, or nothing: getopt_long takes any
// unambiguous beginning of a name, and only the whole name is ours.
std::string misnamed(const std::vector<option>& table, char* const* args, const int code, const int index) {
    // The word that named the option: the one before its value when the value was a word of its own.
    const bool separate = optarg != nullptr && optarg == args[optind - 1];
    const char* word = args[optind - (separate ? 2 : 1)];
    if ((index < 0 && code != ':') || !isLongWord(word)) {
        return "";
    }
    const std::string name = typedName(word);
    if (!known(table, name)) {
        return "unknown option '--" + name + "'";
    }
    return code == ':' ? "--" + name + " needs a value" : "";
}

}  // namespace

CommandLine::CommandLine(std::vector<Option> options, const bool takesOperands)
    : options_(std::move(options)), takesOperands_(takesOperands) {}

bool CommandLine::parse(const int argc, const char* const* argv, std::string& error) {
    help_ = false;
    version_ = false;
    words_.clear();
    error.clear();
    if (argc < 2) {
        return true;
    }

    // getopt_long wants words it may write to; these copies leave the caller's alone.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> args;
    for (std::string& copy : copies) {
        args.push_back(copy.data());
    }
    args.push_back(nullptr);

    const int versionCode = kFirstCode + static_cast<int>(options_.size());
    const std::vector<option> table = optionTable(options_, versionCode);

    // Messages are ours, not getopt's. Setting optind to 0 makes glibc start afresh, also after a parse
    // that stopped in the middle of a word. "-" hands back every operand in its place, whatever
    // POSIXLY_CORRECT says; ":" tells a missing value from an unknown option.
    opterr = 0;
    optind = 0;
    for (;;) {
        int index = -1;
        const int code = getopt_long(argc, args.data(), "-:h", table.data(), &index);
        if (code == -1) {
            break;
        }
        if (code == 1) {
            if (!addOperand(optarg, error)) {
                return false;
            }
            continue;
        }
        error = code == '?' ? refusal(table, args.data()) : misnamed(table, args.data(), code, index);
        if (!error.empty()) {
            return false;
        }
        if (code == kHelpCode) {
            help_ = true;
        } else if (code == versionCode) {
            version_ = true;
        } else {
            addOption(options_[static_cast<size_t>(code - kFirstCode)], argc, args.data());
        }
    }
    // After "--", every word is an operand.
    for (int i = optind; i < argc; ++i) {
        if (!addOperand(args[i], error)) {
            return false;
        }
    }
    return true;
}

bool CommandLine::addOperand(const char* word, std::string& error) {
    if (!takesOperands_) {
        error = "unexpected argument '" + std::string(word) + "'";
        return false;
    }
    words_.push_back({"", word, true});
    return true;
}

void CommandLine::addOption(const Option& given, const int argc, char* const* args) {
    Word found{given.name, optarg != nullptr ? optarg : "", optarg != nullptr};
    if (!found.hasValue && given.takes == Takes::OptionalValue && !takesOperands_ && optind < argc &&
        args[optind][0] != '-' && args[optind][0] != '\0') {
        found.value = args[optind++];
        found.hasValue = true;
    }
    words_.push_back(found);
}

std::vector<std::string> CommandLine::operands() const {
    std::vector<std::string> found;
    for (const Word& word : words_) {
        if (word.isOperand()) {
            found.push_back(word.value);
        }
    }
    return found;
}

bool CommandLine::wholeNumber(const std::string& text, const long long low, const long long high,
                              long long& value) {
    // 18 digits stay below the largest long long, so strtoll cannot overflow.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

int CommandLine::usageError(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), message.c_str(), program.c_str());
    return USAGE_ERROR;
}

}  // namespace cli
