/*
 * Turns the command line into a HostOptions, or into one message saying what is wrong with it. The
 * shared parser splits the arguments by the option table, each resulting word is applied on its
 * own, and only then are the rules that tie options together checked, so those rules hold whatever
 * order the options came in. The small parsers return false on malformed text and leave the
 * wording to their caller. After a failure the options may be half filled, so they are of use only
 * when parseHostOptions returns true.
 */
#include "host/HostOptions.h"

#include <algorithm>

#include "cli/CommandLine.h"
#include "engine/Clock.h"
#include "lab/Players.h"
#include "net/ServerAddress.h"

namespace {

using cli::CommandLine;

// The bounds are longs themselves, so a number accepted between them loses nothing in the cast,
// even where long is 32 bits. On failure `value` keeps what it had.
bool parseNumber(const std::string& text, long low, long high, long& value) {
    long long wide = 0;
    if (!CommandLine::wholeNumber(text, low, high, wide)) {
        return false;
    }
    value = static_cast<long>(wide);
    return true;
}

// Splits at the first 'x': 720x1280 gives 720 and 1280, each of which must lie from 16 to 8192.
// Width and height are written only once both are good, so a bad size never leaves one new side
// beside one old one.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    long w = 0;
    long h = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), 16, 8192, w) ||
        !parseNumber(text.substr(x + 1), 16, 8192, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Splits at the first colon, so the path may hold more of them: 30:a:b.png is frame 30 and the
// path a:b.png. A colon at the very end is refused, as it leaves no path. The path is set before
// the frame number is checked, so `shot` means nothing after false.
bool parseScreenshot(const std::string& text, Screenshot& shot) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) {
        return false;
    }
    shot.path = text.substr(colon + 1);
    return parseNumber(text.substr(0, colon), 1, 1000000000L, shot.frame);
}

// Every option but --help and --version, which the parser knows itself.
const std::vector<CommandLine::Option>& hostOptionTable() {
    using Takes = CommandLine::Takes;
    // A name added here needs its branch in applyOption as well: without one the option would be
    // accepted and do nothing, because a word that matches no branch still counts as good.
    static const std::vector<CommandLine::Option> table = {
        {"headless", Takes::Nothing},
        {"virtual-clock", Takes::Nothing},
        {"autoplay", Takes::OptionalValue},
        {"plain-renderer", Takes::Nothing},
        {"no-preview", Takes::Nothing},
        {"verbose", Takes::Nothing},
        {"frames", Takes::Value},
        {"size", Takes::Value},
        {"script", Takes::Value},
        {"screenshot", Takes::Value},
        {"seed", Takes::Value},
        {"date", Takes::Value},
        {"data-dir", Takes::Value},
        {"resources", Takes::Value},
        {"server", Takes::Value},
        {"server-ports", Takes::Value},
        {"server-ca", Takes::Value},
        {"frame-log", Takes::Value},
    };
    return table;
}

// Sets what one option says; false when its value is malformed.
bool applyOption(const CommandLine::Word& word, HostOptions& options, std::string& error) {
    const std::string& flag = word.option;
    const std::string& value = word.value;
    // Stays true for the options that take no value; the others replace it with the result of
    // their check.
    bool good = true;
    if (flag == "headless") {
        options.headless = true;
    } else if (flag == "virtual-clock") {
        options.virtualClock = true;
    } else if (flag == "plain-renderer") {
        options.plainRenderer = true;
    } else if (flag == "no-preview") {
        options.preview = false;
    } else if (flag == "verbose") {
        options.verbose = true;
    } else if (flag == "autoplay") {
        options.autoplay = true;
        // The value is optional: a bare --autoplay leaves the strength empty, which stands for the
        // hint's group. A given strength must be one that playerStrengths() lists, and a wrong one
        // returns at once with its own message instead of the general one below.
        if (word.hasValue) {
            const std::vector<std::string>& names = playerStrengths();
            if (std::find(names.begin(), names.end(), value) == names.end()) {
                error = "--autoplay: unknown strength '" + value + "'";
                return false;
            }
            options.autoplayStrength = value;
        }
    } else if (flag == "frames") {
        // The lowest count taken is 1. A 0 in options.frames means no limit, and that is had by
        // leaving the option out, so --frames 0 is a bad value.
        good = parseNumber(value, 1, 1000000000L, options.frames);
    } else if (flag == "size") {
        good = parseSize(value, options.width, options.height);
        options.sizeGiven = true;
    } else if (flag == "script") {
        options.scriptPath = value;
        good = !value.empty();
    } else if (flag == "screenshot") {
        Screenshot shot;
        good = parseScreenshot(value, shot);
        // Added to the list, where other options overwrite, since --screenshot may be repeated. A
        // malformed one is added too, but then the whole parse fails.
        options.screenshots.push_back(shot);
    } else if (flag == "seed") {
        // Read as long long, which holds any 32-bit seed where long is 32 bits too.
        long long seed = 0;
        // The upper bound is the largest 32-bit unsigned number, so the cast below keeps every
        // seed that passes.
        good = CommandLine::wholeNumber(value, 0, 4294967295LL, seed);
        options.seed = static_cast<uint32_t>(seed);
    } else if (flag == "date") {
        int64_t seconds = 0;
        good = engine::VirtualClock::parseLocalDate(value.c_str(), seconds);
        options.startSeconds = seconds;
    } else if (flag == "data-dir") {
        options.dataDirectory = value;
        good = !value.empty();
    } else if (flag == "frame-log") {
        options.frameLogPath = value;
        good = !value.empty();
    } else if (flag == "resources") {
        options.resourceDirectory = value;
        good = !value.empty();
    } else if (flag == "server") {
        options.serverHost = value;
        // A value with a scheme is parsed in full here, only to refuse a bad one with the parser's
        // reason. The parts are dropped and the text is kept; parseHostOptions parses it again for
        // its checks. Anything else must be a plain host name.
        if (ServerAddress::hasScheme(value)) {
            ServerAddress::Base base;
            std::string why;
            if (!ServerAddress::parseBase(value, base, why)) {
                error = "bad value '" + value + "' for --server: " + why;
                return false;
            }
        } else {
            good = ServerAddress::isHostName(value);
        }
    } else if (flag == "server-ports") {
        good = ServerAddress::parsePorts(value, options.adPort, options.userPort);
        // Kept apart from the ports themselves, because ports given with the default numbers could
        // not be told from ports not given.
        options.portsGiven = true;
    } else if (flag == "server-ca") {
        options.serverCa = value;
        good = !value.empty();
    }
    if (!good) {
        // One message for each check that gave no reason of its own: --size 10x10 ends as "bad
        // value '10x10' for --size".
        error = "bad value '" + value + "' for --" + flag;
    }
    return good;
}

}  // namespace

// Steps run from single words to combinations. The first problem found ends the parse, so `error`
// tells of one mistake even when there are several. --help and --version are only noted here: the
// other options beside them are still checked, and acting on them is left to the caller.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    CommandLine line(hostOptionTable(), false);
    if (!line.parse(argc, argv, error)) {
        return false;
    }
    options.help = line.help();
    options.version = line.version();
    for (const CommandLine::Word& word : line.words()) {
        if (!applyOption(word, options, error)) {
            return false;
        }
    }
    // A screenshot the run never reaches would be missing without a word when the run ends.
    for (const Screenshot& shot : options.screenshots) {
        // With no frame limit every screenshot passes. With --frames 600, frame 600 is still run
        // and may be shot, while 601 is refused.
        if (options.frames != 0 && shot.frame > options.frames) {
            error = "--screenshot " + std::to_string(shot.frame) + ":" + shot.path +
                    " is after the last frame (--frames " + std::to_string(options.frames) + ")";
            return false;
        }
    }
    // An address with a port is one origin for every command: two more ports would say two things at once.
    ServerAddress::Base base;
    std::string why;
    // The address is parsed only if it has a scheme, so `base` may be read only after isAddress is
    // found true; both checks below test it first. A malformed address was already refused by
    // applyOption, so `why` is not needed here.
    const bool isAddress = ServerAddress::hasScheme(options.serverHost) &&
                           ServerAddress::parseBase(options.serverHost, base, why);
    if (isAddress && base.port != 0 && options.portsGiven) {
        error = "--server-ports cannot go with the port in --server " + options.serverHost;
        return false;
    }
    if (!options.serverCa.empty() && !(isAddress && base.scheme == "https")) {
        error = "--server-ca needs an https:// address in --server";
        return false;
    }
    // Tests whether a date was given, not its value, so a start of 0 seconds would count as given
    // too. Headless is enough by itself, because it runs on the virtual clock anyway.
    if (options.startSeconds && !options.headless && !options.virtualClock) {
        error = "--date needs --headless or --virtual-clock: the window runs on the real clock";
        return false;
    }
    return true;
}

// The text is one literal, so the pointer stays good for the whole run. Its defaults and names are
// written by hand: a change to the size in HostOptions, the ports in ServerAddress, the list from
// playerStrengths() or the option table has to be made here as well.
const char* hostUsage() {
    return "Usage: quarvel [options]\n"
           "Plays Quarvel in a window, or offscreen with --headless. An option's value is the next word or\n"
           "follows '=': --frames 600 and --frames=600 are the same.\n"
           "\n"
           "  --headless            run offscreen on a virtual clock (exactly 1/60 s per frame)\n"
           "  --virtual-clock       for tests and benchmarks: the window runs on the virtual clock too, as\n"
           "                        fast as it draws, so that it plays the same frames as --headless\n"
           "  --frames N            stop after N frames (default: until the window is closed or Ctrl+C)\n"
           "  --size WxH            surface size in pixels (default 640x960; 720x1280 picks the tall "
           "design);\n"
           "                        without it a window fits the display, or has the size left last time\n"
           "  --script FILE         timed input, one event a line: FRAME EVENT [ARGS]\n"
           "                        events: down|move|up|cancel X Y [X Y ...], background, foreground,\n"
           "                        text WORDS, backspace, return (to the text box being edited),\n"
           "                        key escape|enter|space|n|d|up|down|left|right|start (as the\n"
           "                        keyboard or a game pad: a tap on what it means), point X Y (the mouse\n"
           "                        pointer, unpressed), screenshot PATH, quit; X Y in design units,\n"
           "                        origin bottom-left\n"
           "  --screenshot F:PATH   write a PNG of what frame F shows (repeatable)\n"
           "  --autoplay            play by itself: about once a second it taps a group that can pop,\n"
           "                        game button 1 on the menu, and closes the note and the game over\n"
           "  --autoplay=STRENGTH   the same, choosing groups as a player of that strength: hint (as\n"
           "                        --autoplay), greedy, lookahead, nmcs1, nmcs2, nmcs3; the strength may\n"
           "                        also be the next word\n"
           "  --seed N              seed of the game's random numbers (default: the launch time)\n"
           "  --date YYYY-MM-DD     on the virtual clock: it starts at noon of that local date\n"
           "  --data-dir DIR        where the player's records live (default in a window\n"
           "                        $XDG_DATA_HOME/quarvel; headless, a new temporary folder)\n"
           "  --resources DIR       the packaged resources (default: res/ beside the executable, else\n"
           "                        ../share/quarvel/ from its folder, where it is installed)\n"
           "  --server HOST         the command server's host, over http (default: the one built in)\n"
           "  --server URL          http://HOST[:PORT] or https://HOST[:PORT]: every command to that one\n"
           "                        address (default port 80 or 443), or with --server-ports to its two\n"
           "                        ports; https checks the server's certificate against the system's\n"
           "                        certificate authorities\n"
           "  --server-ports AD,USER  its two ports: ads, rate and share; user and notes (default "
           "2005,2007)\n"
           "  --server-ca FILE      for tests only: trust the certificate authority in FILE (PEM) instead\n"
           "                        of the system's for an https server\n"
           "  --frame-log FILE      write one CSV line per frame: frame, whole, update, draw and GL wait\n"
           "                        in ms, draw calls, the top screen\n"
           "  --plain-renderer      draw without the renderer's shortcuts (shared pages for every picture,\n"
           "                        deferred glow, opaque and texel-exact calls): the same picture, slower\n"
           "  --no-preview          no outline and value of the group a tap would pop under the pointer\n"
           "                        or the keyboard's cursor\n"
           "  --verbose             in a window, the whole log on the terminal too, not only warnings\n"
           "                        and errors (the log is kept in $XDG_STATE_HOME/quarvel/quarvel.log)\n"
           "  --version             print the version and exit\n"
           "  -h, --help            this text\n";
}
