// Runs the quarvel executable headless, as a player or a script would, and checks what it showed and said.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PngDecoder.h"
#include "support/RunProgram.h"
#include "support/Scratch.h"

namespace {

using runprogram::Outcome;

// A folder of the test's own under the build tree, emptied first.
std::string scratch(const std::string& name) {
    return testscratch::folder("e2e-scratch", name);
}

// The data folder is inside the test's own, so a run does not load or change a player's saved
// game. The tests look for error lines in the same output as the rest.
Outcome runQuarvel(const std::vector<std::string>& arguments, const std::string& dir) {
    std::vector<std::string> words = {QUARVEL_EXECUTABLE, "--data-dir", dir + "/data"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runprogram::run(words, {}, dir + "/output.txt");
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// program is started on it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TEST(QuarvelRun, HeadlessRunWritesAnUprightScreenshotOfTheSurface) {
    struct Case {
        const char* size;
        int width, height;
        const char* design;
    };
    // The null size leaves --size out and shows the default. 720x1280 is about 1.78 times as high
    // as wide, as 640x1136 is, while 640x960 is 1.5 times, so the second case expects the taller
    // design.
    for (const Case c : {Case{nullptr, 640, 960, "640x960"}, Case{"720x1280", 720, 1280, "640x1136"}}) {
        SCOPED_TRACE(c.design);
        const std::string dir = scratch(std::string("shot-") + c.design);
        std::vector<std::string> arguments = {"--headless", "--frames", "120", "--screenshot",
                                              "60:" + dir + "/out.png"};
        if (c.size) {
            arguments.insert(arguments.end(), {"--size", c.size});
        }
        const Outcome run = runQuarvel(arguments, dir);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("design " + std::string(c.design)), std::string::npos) << run.output;

        engine::Image image;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/out.png", image));
        // The picture has the size of the surface, not of the design: 720x1280 in the second case,
        // where the design is 640x1136.
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
}

TEST(QuarvelRun, ScriptDrivesFramesScreenshotsAndQuit) {
    const std::string dir = scratch("script");
    // The script mixes the forms a line may take: a comment alone, an empty line, a comment after
    // an event, fractions in a position, and two X Y pairs in one event.
    writeFile(dir + "/play.txt",
              "# a tap, a pause, a picture, and out\n"
              "10 down 320.5 480.9 100 100\n"
              "12 up 320 480\n"
              "20 background\n"
              "30 foreground\n"
              "40 screenshot " +
                  dir +
                  "/scripted.png\n"
                  "\n"
                  "50 quit   # long before --frames ends\n");
    const Outcome run = runQuarvel({"--headless", "--frames", "100000", "--script", dir + "/play.txt"}, dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("frame 40 written to " + dir + "/scripted.png"), std::string::npos)
        << run.output;
    engine::Image image;
    EXPECT_TRUE(engine::PngDecoder::decodeFile(dir + "/scripted.png", image));
}

TEST(QuarvelRun, BadArgumentsAndScriptsExitWithStatusTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string script;  // written to bad.txt and passed with --script when not empty
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--fly"}, "", "unknown option '--fly'"},
        {{"--autoplay=best"}, "", "--autoplay: unknown strength 'best'"},
        {{"--frames"}, "", "needs a value"},
        {{"--frames", "12x"}, "", "bad value '12x' for --frames"},
        {{"--size", "640"}, "", "bad value '640' for --size"},
        {{"--screenshot", "60"}, "", "bad value '60' for --screenshot"},
        {{"--headless", "--date", "2026-02-30"}, "", "bad value '2026-02-30' for --date"},
        {{"--date", "2026-02-03"}, "", "--date needs --headless"},
        {{"--server", "http://evil/x"}, "", "bad value 'http://evil/x' for --server"},
        {{"--server", "host:80"}, "", "bad value 'host:80' for --server"},
        {{"--server-ports", "2005"}, "", "bad value '2005' for --server-ports"},
        {{"--server-ports", "0,2007"}, "", "bad value '0,2007' for --server-ports"},
        {{"--server-ports", "2005,70000"}, "", "bad value '2005,70000' for --server-ports"},
        {{"--server", "https://h:8443", "--server-ports", "1,2"},
         "",
         "--server-ports cannot go with the port in --server https://h:8443"},
        {{"--server", "https://h", "--server-ca", "/no/such/ca.pem"},
         "",
         "cannot read the certificate authority file /no/such/ca.pem"},
        {{"--headless"}, "10 down 1 2\n\n# fine so far\n11 jump 3 4\n", "bad.txt:4: unknown event 'jump'"},
        {{"--headless"}, "10 down 1\n", "bad.txt:1: 'down' takes X Y pairs"},
        {{"--headless"}, "20 quit\n10 quit\n", "bad.txt:2: frame 10 comes before frame 20"},
        {{"--headless"}, "x quit\n", "bad.txt:1: 'x' is not a frame number"},
        {{"--headless"}, "5 down 1 two\n", "bad.txt:1: '1 two' is not a position"},
    };
    const std::string dir = scratch("bad");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Without a script, --script is not passed, so a bad.txt left by an earlier case is not
        // read.
        if (!c.script.empty()) {
            writeFile(dir + "/bad.txt", c.script);
            arguments.insert(arguments.end(), {"--script", dir + "/bad.txt"});
        }
        const Outcome run = runQuarvel(arguments, dir);
        SCOPED_TRACE(c.says);
        EXPECT_EQ(run.status, 2) << run.output;
        // The text is searched for, not compared whole, so a case may give just a part of the
        // message, as "needs a value" does.
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(QuarvelRun, HelpListsEveryOption) {
    const Outcome run = runQuarvel({"--help"}, scratch("help"));
    EXPECT_EQ(run.status, 0);
    // The --autoplay entry includes the name of its value, so the help has to show that form and
    // not just the option.
    for (const char* option :
         {"--headless", "--frames", "--size", "--script", "--screenshot", "--seed", "--date", "--data-dir",
          "--resources", "--server", "--server-ports", "--server-ca", "--autoplay=STRENGTH"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}

// A shader is a resource: one that cannot be used stops the game as a missing one does, with status 2 and
// one line that names the file and what is wrong with it (the compiler's own words included).
TEST(QuarvelRun, AShaderThatDoesNotBuildStopsTheGameWithStatusTwoAndOneLine) {
    struct Case {
        const char* what;
        std::string colourShader;
        std::vector<std::string> says;  // all on the one line
    };
    // Both undefined names are in the vertex stage, so the compiler has more than one thing to
    // say, and all of it has to end up on one line.
    const std::vector<Case> cases = {
        {"vertex stage with two errors",
         "[VERTEX]\nattribute vec4 a_Position;\nvoid main() { gl_Position = a_Position * undefinedThing; }\n"
         "void other() { anotherUndefined = 1.0; }\n"
         "[/VERTEX]\n[FRAGMENT]\nvoid main() { gl_FragColor = vec4(1.0); }\n[/FRAGMENT]\n",
         {"Color_mac.glsl: its [VERTEX] section does not compile", "undefinedThing", "anotherUndefined"}},
        {"no sections", "void main() {}\n", {"Color_mac.glsl: no [VERTEX] and [FRAGMENT] sections"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch("shader");
        // The whole resource folder is copied, so that one shader can be replaced without touching
        // the build's own files. With these options fs::copy fails on a file that already exists,
        // so the second case depends on scratch() having emptied the folder.
        std::filesystem::copy(std::string(QUARVEL_BINARY_DIR) + "/res", dir + "/res",
                              std::filesystem::copy_options::recursive);
        writeFile(dir + "/res/base/shaders/Color_mac.glsl", c.colourShader);
        const Outcome run = runQuarvel({"--headless", "--frames", "5", "--resources", dir + "/res"}, dir);
        EXPECT_EQ(run.status, 2) << run.output;
        const size_t at = run.output.find(c.says.front());
        ASSERT_NE(at, std::string::npos) << run.output;
        // Cuts out the line that holds the first message: it starts after the newline before `at`,
        // or at 0 when there is none. In "ab\nquarvel: X\n" with X at 12, the newline before is at
        // 2, so the line starts at 3 and runs for 10 characters.
        const size_t start =
            run.output.rfind('\n', at) == std::string::npos ? 0 : run.output.rfind('\n', at) + 1;
        const std::string line = run.output.substr(start, run.output.find('\n', at) - start);
        for (const std::string& part : c.says) {
            EXPECT_NE(line.find(part), std::string::npos) << part << " is not on the line: " << line;
        }
        // The newline that ends this line must be the last byte. Without one, find gives npos,
        // npos + 1 is 0, and the comparison fails because the output is not empty.
        EXPECT_EQ(run.output.find('\n', at) + 1, run.output.size()) << "the line is the last thing said";
    }
}
