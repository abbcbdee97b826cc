// The shared command-line parser: both forms of a value, names only in full, operands in their place, and
// each mistake one line naming the word; over getopt_long, whose global state must not leak from one parse
// into the next.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using cli::CommandLine;
using Takes = CommandLine::Takes;

const std::vector<CommandLine::Option> kOptions = {
    {"frames", Takes::Value}, {"headless", Takes::Nothing},   {"autoplay", Takes::OptionalValue},
    {"server", Takes::Value}, {"server-ports", Takes::Value},
};

struct Result {
    bool ok = false;
    std::string error;
    std::string words;  // "name=value", "name" or "[operand]", space-separated; "help", "version" first
};

Result parse(const std::vector<std::string>& words, const bool takesOperands) {
    std::vector<const char*> argv = {"program"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    CommandLine line(kOptions, takesOperands);
    Result result;
    result.ok = line.parse(static_cast<int>(argv.size()), argv.data(), result.error);
    std::vector<std::string> shown;
    if (line.help()) {
        shown.push_back("help");
    }
    if (line.version()) {
        shown.push_back("version");
    }
    for (const CommandLine::Word& word : line.words()) {
        shown.push_back(word.isOperand() ? "[" + word.value + "]"
                                         : word.option + (word.hasValue ? "=" + word.value : ""));
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        result.words += (i > 0 ? " " : "") + shown[i];
    }
    return result;
}

struct Case {
    std::vector<std::string> words;
    bool takesOperands;
    std::string expected;  // the words read, or the error when it starts with "error: "
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& word : c.words) {
            trace += "<" + word + "> ";
        }
        SCOPED_TRACE(trace + (c.takesOperands ? "(operands)" : "(no operands)"));
        const Result result = parse(c.words, c.takesOperands);
        if (c.expected.rfind("error: ", 0) == 0) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, c.expected.substr(7));
        } else {
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.words, c.expected);
            EXPECT_EQ(result.error, "");
        }
    }
}

}  // namespace

TEST(CommandLine, AValueIsTheNextWordOrFollowsAnEqualsSign) {
    check({
        {{"--frames", "10"}, false, "frames=10"},
        {{"--frames=10"}, false, "frames=10"},
        {{"--frames="}, false, "frames="},
        {{"--frames", ""}, false, "frames="},
        {{"--frames=a=b"}, false, "frames=a=b"},
        // A value that is a word of its own is taken whatever it looks like, as it always was.
        {{"--frames", "--headless"}, false, "frames=--headless"},
        {{"--frames", "-5"}, false, "frames=-5"},
        {{"--frames", "1", "--frames=2", "--headless"}, false, "frames=1 frames=2 headless"},
        // The longer name is not taken for the shorter one, nor the other way round.
        {{"--server", "h", "--server-ports=1,2"}, false, "server=h server-ports=1,2"},
    });
}

TEST(CommandLine, AnOptionalValueFollowsAnEqualsSignOrIsTheNextPlainWordWhereThereAreNoOperands) {
    check({
        {{"--autoplay"}, false, "autoplay"},
        {{"--autoplay=greedy"}, false, "autoplay=greedy"},
        {{"--autoplay", "greedy"}, false, "autoplay=greedy"},
        {{"--autoplay", "--headless"}, false, "autoplay headless"},
        {{"--autoplay", "-"}, false, "error: unexpected argument '-'"},
        {{"--autoplay", "greedy"}, true, "autoplay [greedy]"},
        {{"--autoplay="}, false, "autoplay="},
    });
}

TEST(CommandLine, MistakesAreOneLineNamingTheWord) {
    check({
        {{"--frames"}, false, "error: --frames needs a value"},
        {{"--headless", "--frames"}, true, "error: --frames needs a value"},
        {{"--fly"}, false, "error: unknown option '--fly'"},
        {{"--fly=3"}, false, "error: unknown option '--fly'"},
        // getopt_long would take any unambiguous beginning; a new option would then change its meaning.
        {{"--fram", "10"}, false, "error: unknown option '--fram'"},
        {{"--fram"}, false, "error: unknown option '--fram'"},
        {{"--head"}, false, "error: unknown option '--head'"},
        {{"--serv", "h"}, false, "error: unknown option '--serv'"},
        {{"--hel"}, false, "error: unknown option '--hel'"},
        {{"--=3"}, false, "error: unknown option '--'"},
        {{"--headless=yes"}, false, "error: --headless takes no value"},
        {{"--help=me"}, false, "error: --help takes no value"},
        {{"--version=2"}, false, "error: --version takes no value"},
        {{"-x"}, false, "error: unknown option '-x'"},
        {{"-hx"}, false, "error: unknown option '-x'"},
        {{"-:"}, false, "error: unknown option '-:'"},
        {{"frames"}, false, "error: unexpected argument 'frames'"},
        {{"--headless", "", "--frames", "1"}, false, "error: unexpected argument ''"},
        {{"--", "--headless"}, false, "error: unexpected argument '--headless'"},
    });
}

TEST(CommandLine, HelpAndVersionAreKnownToEveryProgram) {
    check({
        {{"-h"}, false, "help"},
        {{"--help"}, true, "help"},
        {{"--version"}, false, "version"},
        {{"-hh", "--frames=3"}, false, "help frames=3"},
        {{"--version", "--help"}, false, "help version"},
        {{}, false, ""},
    });
}

TEST(CommandLine, OperandsStayInTheirPlaceAndDashDashEndsTheOptions) {
    check({
        {{"note", "--headless", "add", "text"}, true, "[note] headless [add] [text]"},
        {{"a", "--frames", "2", "b"}, true, "[a] frames=2 [b]"},
        {{"add", "--", "-dash", "--frames"}, true, "[add] [-dash] [--frames]"},
        {{"-", ""}, true, "[-] []"},
        {{"--"}, false, ""},
        {{"add", "-dash"}, true, "error: unknown option '-d'"},
    });
}

// POSIXLY_CORRECT makes getopt stop at the first operand; the parser reads the same either way.
TEST(CommandLine, PosixlyCorrectChangesNothing) {
    ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
    const Result result = parse({"note", "add", "--frames=3", "x"}, true);
    unsetenv("POSIXLY_CORRECT");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.words, "[note] [add] frames=3 [x]");
}

// getopt_long keeps its place in globals: a parse that stopped inside a word, or one of other words, must
// not leave anything to the next. The game's fuzz target and the Java launcher parse many times in one
// process.
TEST(CommandLine, EachParseStartsAfresh) {
    EXPECT_FALSE(parse({"-hx", "--frames", "1"}, false).ok);
    const Result after = parse({"--frames", "2"}, false);
    EXPECT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.words, "frames=2");
    EXPECT_FALSE(parse({"--frames"}, false).ok);
    const Result again = parse({"--headless", "a"}, true);
    EXPECT_EQ(again.words, "headless [a]");

    // One object read twice forgets the first line.
    std::vector<const char*> first = {"program", "--help", "--frames=1"};
    std::vector<const char*> second = {"program", "--headless"};
    CommandLine line(kOptions, false);
    std::string error;
    ASSERT_TRUE(line.parse(static_cast<int>(first.size()), first.data(), error));
    ASSERT_TRUE(line.parse(static_cast<int>(second.size()), second.data(), error));
    EXPECT_FALSE(line.help());
    ASSERT_EQ(line.words().size(), 1u);
    EXPECT_EQ(line.words()[0].option, "headless");
}

TEST(CommandLine, AWholeNumberIsDigitsWithinItsRange) {
    struct NumberCase {
        const char* text;
        long long low;
        long long high;
        bool accepted;
        long long value;
    };
    for (const NumberCase c : {
             NumberCase{"0", 0, 10, true, 0},
             {"007", 0, 10, true, 7},
             {"10", 0, 10, true, 10},
             {"11", 0, 10, false, 0},
             {"4", 5, 10, false, 0},
             {"4294967295", 0, 4294967295LL, true, 4294967295LL},
             {"999999999999999999", 0, 999999999999999999LL, true, 999999999999999999LL},
             {"9999999999999999999", 0, 999999999999999999LL, false, 0},
             {"", 0, 10, false, 0},
             {"+5", 0, 10, false, 0},
             {"-1", -5, 10, false, 0},
             {" 5", 0, 10, false, 0},
             {"5 ", 0, 10, false, 0},
             {"12x", 0, 100, false, 0},
             {"1e3", 0, 10000, false, 0},
             {"0x10", 0, 100, false, 0},
         }) {
        SCOPED_TRACE(c.text);
        long long value = -42;
        EXPECT_EQ(CommandLine::wholeNumber(c.text, c.low, c.high, value), c.accepted);
        EXPECT_EQ(value, c.accepted ? c.value : -42);
    }
}
