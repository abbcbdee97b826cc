// Every program of the project at its command line, as a newcomer meets it: -h, --help and --version
// everywhere, a value as the next word or after '=' alike, and each mistake one line on standard error with
// exit status 2. One table of cases per kind of program: the game, the command server (commands with
// options of their own), the level lab (options only) and the content tools (operands only).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Version.h"
#include "support/RunProgram.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

struct Program {
    std::string name;
    std::string path;
};

const Program kGame = {"quarvel", QUARVEL_EXECUTABLE};
const Program kServer = {"quarvel-server", QUARVEL_SERVER_EXECUTABLE};
const Program kLab = {"quarvel-lab", std::string(QUARVEL_TOOLS_DIR) + "/quarvel-lab"};

// The tools that take only file names. quarvel-lab is in the same folder but left out, since the
// mistakes test expects a program listed here to answer an empty command line with an "expected
// ..." message.
std::vector<Program> contentTools() {
    std::vector<Program> tools;
    for (const char* name : {"opdpack", "opdview", "ofdpack", "ofddump", "omfdpack", "tablepack"}) {
        tools.push_back({name, std::string(QUARVEL_TOOLS_DIR) + "/" + name});
    }
    return tools;
}

std::vector<Program> everyProgram() {
    std::vector<Program> programs = {kGame, kServer, kLab};
    for (const Program& tool : contentTools()) {
        programs.push_back(tool);
    }
    return programs;
}

std::string scratch(const std::string& name) {
    return testscratch::folder("e2e-scratch", "options-" + name);
}

// A file that is missing reads as an empty string, so a caller that compares two files has to
// check first that they hold something.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program in `dir` with its standard output and standard error kept apart (through sh, which
// sends the error stream to a file of its own).
ProgramRun run(const Program& program, const std::vector<std::string>& arguments, const std::string& dir) {
    // With sh -c, the first word after the command becomes $0 and the rest "$@", so the program
    // gets each argument as one word, its spaces kept. exec puts the program in the shell's place,
    // so the status that comes back is the program's own.
    std::vector<std::string> words = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$QUARVEL_TEST_ERR\"",
                                      program.path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The path reaches the shell through the environment and is not pasted into the command, so no
    // character in it needs quoting. The shell's 2> empties the file on each run, so one folder
    // can serve many runs in turn.
    const std::string err = dir + "/err.txt";
    const runprogram::Outcome outcome =
        runprogram::run(words, {"QUARVEL_TEST_ERR=" + err}, dir + "/out.txt", dir);
    return {outcome.status, outcome.output, readAll(err)};
}

// The whole expected error output, newline included: for quarvel and "unknown option '-q'" it is
// "quarvel: unknown option '-q' (see quarvel --help)". Comparing for equality also rules out a
// second line.
std::string usageLine(const Program& program, const std::string& message) {
    return program.name + ": " + message + " (see " + program.name + " --help)\n";
}

}  // namespace

TEST(ProgramOptions, EveryProgramTakesHelpAndVersionAndRefusesWhatItDoesNotKnowInOneLine) {
    const std::string dir = scratch("standard");
    for (const Program& program : everyProgram()) {
        SCOPED_TRACE(program.name);
        const ProgramRun help = run(program, {"--help"}, dir);
        EXPECT_EQ(help.status, 0);
        EXPECT_GT(help.out.size(), 40u);
        EXPECT_EQ(help.err, "");
        const ProgramRun shortHelp = run(program, {"-h"}, dir);
        EXPECT_EQ(shortHelp.status, 0);
        EXPECT_EQ(shortHelp.out, help.out);

        const ProgramRun version = run(program, {"--version"}, dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, program.name + " " + QUARVEL_VERSION + "\n");

        struct Case {
            std::vector<std::string> arguments;
            std::string message;
        };
        // The message names the option without its value, so '--no-such-option=1' is reported as
        // '--no-such-option'. '--vers' shows that a shortened name is refused, not completed to
        // --version.
        for (const Case& c :
             {Case{{"--no-such-option"}, "unknown option '--no-such-option'"},
              Case{{"--no-such-option=1"}, "unknown option '--no-such-option'"},
              Case{{"--vers"}, "unknown option '--vers'"}, Case{{"--version=2"}, "--version takes no value"},
              Case{{"-q"}, "unknown option '-q'"}}) {
            SCOPED_TRACE(c.arguments[0]);
            const ProgramRun wrong = run(program, c.arguments, dir);
            EXPECT_EQ(wrong.status, 2);
            EXPECT_EQ(wrong.out, "");
            EXPECT_EQ(wrong.err, usageLine(program, c.message));
        }
    }
}

// Each line is run once with its values as words of their own and once after '=': what the program does
// must be the same.
TEST(ProgramOptions, AValueIsTheNextWordOrFollowsAnEqualsSign) {
    const std::string dir = scratch("forms");
    struct Case {
        Program program;
        std::vector<std::vector<std::string>> options;  // each an option and its value
        std::vector<std::string> before;                // words before the options (a command)
    };
    // A flag without a value, such as --csv, belongs in `before`, because the loop below reads
    // option[1] of each entry in `options`. Both server runs use one database, so the second sets
    // the same banner over the first and must still print the same.
    const std::vector<Case> cases = {
        {kGame,
         {{"--seed", "7"}, {"--date", "2026-12-25"}, {"--frames", "20"}, {"--screenshot", "20:shot.png"}},
         {"--headless"}},
        {kServer,
         {{"--db", dir + "/server.db"}, {"--banner", "1,2,3,4,5,6"}, {"--insert", "0,0,3,0"}},
         {"ad", "set"}},
        {kLab, {{"--seeds", "5"}, {"--levels", "3"}, {"--strengths", "greedy"}, {"--jobs", "1"}}, {"--csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.name);
        std::vector<ProgramRun> runs;
        std::vector<std::string> pictures;
        // Apart comes first, so index 0 of runs and pictures is the form with separate words and
        // index 1 the form with '='.
        for (const bool joined : {false, true}) {
            const std::string runDir = dir + "/" + c.program.name + (joined ? "-joined" : "-apart");
            fs::create_directories(runDir);
            std::vector<std::string> arguments = c.before;
            if (c.program.name == kGame.name) {
                // A data folder for each run lets both games start alike; with a shared one the
                // second picture could depend on what the first run saved.
                arguments.insert(arguments.end(), {"--data-dir", runDir + "/data"});
            }
            for (const std::vector<std::string>& option : c.options) {
                if (joined) {
                    arguments.push_back(option[0] + "=" + option[1]);
                } else {
                    arguments.insert(arguments.end(), option.begin(), option.end());
                }
            }
            runs.push_back(run(c.program, arguments, runDir));
            EXPECT_EQ(runs.back().status, 0) << runs.back().out << runs.back().err;
            // The game writes shot.png by its relative name into runDir, where run() starts it.
            // For the other programs this string is not looked at.
            pictures.push_back(readAll(runDir + "/shot.png"));
        }
        // The game's picture says what it did; its lines name the folders, which differ.
        if (c.program.name == kGame.name) {
            // Two missing pictures would both read as empty and pass as equal.
            EXPECT_FALSE(pictures[0].empty());
            // The comparison sits inside EXPECT_TRUE so that a failure does not print the bytes of
            // two PNG files.
            EXPECT_TRUE(pictures[0] == pictures[1]) << "the two runs' pictures differ";
        } else {
            EXPECT_FALSE(runs[0].out.empty());
            EXPECT_EQ(runs[0].out, runs[1].out);
        }
    }
}

TEST(ProgramOptions, MissingValuesAndBadNumbersAreOneLineWithStatusTwo) {
    const std::string dir = scratch("mistakes");
    const std::string db = dir + "/server.db";
    struct Case {
        Program program;
        std::vector<std::string> arguments;
        std::string message;
    };
    // Some values sit just past a limit: 4294967296 is 2 to the power 32, one more than a 32-bit
    // unsigned number holds, and 70000 is above the last port, 65535. "-5" starts with a dash, so
    // it is taken for an option and not for a bad number of seconds.
    std::vector<Case> cases = {
        {kGame, {"--frames"}, "--frames needs a value"},
        {kGame, {"--headless", "--seed"}, "--seed needs a value"},
        {kGame, {"--frames=0"}, "bad value '0' for --frames"},
        {kGame, {"--seed", "4294967296"}, "bad value '4294967296' for --seed"},
        {kGame, {"--size=640x"}, "bad value '640x' for --size"},
        {kGame, {"--autoplay", "best"}, "--autoplay: unknown strength 'best'"},
        {kGame, {"--headless", "600"}, "unexpected argument '600'"},

        {kServer, {"--db"}, "--db needs a value"},
        {kServer, {"--db", db, "ad", "set", "--banner"}, "--banner needs a value"},
        {kServer,
         {"--db=" + db, "serve", "--ports=70000,1"},
         "--ports takes two ports from 0 to 65535, AD,USER"},
        {kServer, {"--db=" + db, "accounts", "backdate", "x"}, "backdate takes a number of seconds"},
        {kServer, {"--db=" + db, "accounts", "backdate", "-5"}, "unknown option '-5'"},
        {kServer, {"--db=" + db, "note", "list", "--host=127.0.0.1"}, "unknown option of note list: --host"},
        {kServer, {"--db=" + db, "serve", "--banner=1,1,1,1,1,1"}, "unknown option of serve: --banner"},
        {kServer, {"--db=" + db, "frobnicate"}, "unknown command: frobnicate"},

        {kLab, {"--jobs"}, "--jobs needs a value"},
        {kLab, {"--jobs=0"}, "--jobs: 0 is not a number from 1 to 1024"},
        {kLab, {"--seeds", "1e3"}, "--seeds: 1e3 is not a number from 1 to 10000000"},
        {kLab, {"--first-seed=-1"}, "--first-seed: -1 is not a number from 0 to 4294967295"},
        {kLab, {"--csv=yes"}, "--csv takes no value"},
        {kLab, {"levels"}, "unexpected argument 'levels'"},
    };
    for (const Program& tool : contentTools()) {
        // An empty message marks a case whose exact wording is not compared. No file and three
        // files are both wrong for each content tool.
        cases.push_back({tool, {}, ""});
        cases.push_back({tool, {"a", "b", "c"}, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.name + " " + (c.arguments.empty() ? "" : c.arguments.back()));
        const ProgramRun wrong = run(c.program, c.arguments, dir);
        EXPECT_EQ(wrong.status, 2) << wrong.err;
        EXPECT_EQ(wrong.out, "");
        if (c.message.empty()) {
            // A content tool with too few or too many files says which it expects.
            EXPECT_EQ(wrong.err.rfind(c.program.name + ": expected ", 0), 0u) << wrong.err;
            // The first newline is the last byte, so the message is a single line. With no output
            // both sides would be npos, a case the check above reports.
            EXPECT_EQ(wrong.err.find('\n'), wrong.err.size() - 1) << wrong.err;
        } else {
            EXPECT_EQ(wrong.err, usageLine(c.program, c.message));
        }
    }
}

// A file whose name begins with '-' goes after "--", and is then a file like any other.
TEST(ProgramOptions, DashDashEndsTheOptionsOfTheToolsAndTheServer) {
    const std::string dir = scratch("dashdash");
    const ProgramRun view =
        run({"opdview", std::string(QUARVEL_TOOLS_DIR) + "/opdview"}, {"--", "-x.opd", "out.png"}, dir);
    // Status 1, not 2: the command line was accepted, and what failed is reading the file.
    EXPECT_EQ(view.status, 1);
    EXPECT_EQ(view.err, "opdview: -x.opd: cannot be read\n");

    const std::string db = dir + "/server.db";
    // The --db option stands before the command here and after it in the next call, so both places
    // are covered.
    EXPECT_EQ(run(kServer, {"--db", db, "note", "add", "--", "-dash"}, dir).status, 0);
    const ProgramRun list = run(kServer, {"note", "list", "--db=" + db}, dir);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "11\t-dash\n");
}
