// quarvel-server: the reference command server of the game, and its administration.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Config.h"
#include "DataFolder.h"
#include "Exchange.h"
#include "HttpFront.h"
#include "Log.h"
#include "Metrics.h"
#include "MetricsFront.h"
#include "Store.h"
#include "Validate.h"
#include "Version.h"
#include "cli/CommandLine.h"

namespace {

using server::AdSettings;
using server::Store;

constexpr int kDefaultAdPort = 2005;
constexpr int kDefaultUserPort = 2007;
constexpr int kDefaultIntegrityCheck = 60;

constexpr const char* kHelp = R"(quarvel-server: the command server the game talks to, and its administration.

Usage:
  quarvel-server [--db FILE] serve [--host ADDRESS] [--ports AD,USER] [--request-timeout SECONDS]
                 [--per-address N] [--integrity-check SECONDS] [--allow-origin ORIGIN]
                 [--metrics-port PORT [--metrics-host ADDRESS]]
      Serves /ad, /rate and /share on the ad port (default 2005) and /user, /note and /daily on
      the user port (default 2007), on ADDRESS (default 127.0.0.1). Port 0 picks a free port. Once
      listening it prints "quarvel-server: listening on ADDRESS ad=PORT user=PORT". SIGTERM or
      Ctrl+C stops it. A client has --request-timeout seconds (default 10) to send a whole
      request, however slowly its bytes come, and one address may hold --per-address connections
      on each port (default 64; 0 for no limit, as behind a load balancer, whose address every
      connection comes from). A SQLite file's integrity is checked every --integrity-check seconds
      (default 60, 0 never; each check reads the whole file). --allow-origin lets the game's web
      page served from ORIGIN (such as https://play.example.org or http://127.0.0.1:8080) call
      the server from the browser (CORS); give it once per origin or as a comma list. None by
      default; a page served from the server's own origin, or through a proxy there, needs none.
      With --metrics-port it also answers GET /metrics (the Prometheus text format) on that port
      of --metrics-host (default 127.0.0.1, where players cannot reach it), and the listening
      line ends in " metrics=ADDRESS:PORT".
  quarvel-server [--db FILE] note add TEXT
      Adds a daily note after the newest one (TEXT "-" reads it from standard input; a TEXT
      that begins with "-" goes after "--"). Games download the notes newer than the ones
      they have when they start.
  quarvel-server [--db FILE] note list
      Lists the notes, oldest first, with their ids.
  quarvel-server [--db FILE] note edit ID TEXT
      Changes the text of note ID (TEXT as for note add). Games that have not downloaded the
      note yet get the new text; a game that has it keeps the text it got.
  quarvel-server [--db FILE] note remove ID
      Removes note ID: no game that has not downloaded it gets it any more (a game that has it
      keeps it), and its id is never handed out again.
  quarvel-server [--db FILE] ad show [PLATFORM GAME]
      Shows every row of ad settings, or the one a game on PLATFORM with name GAME gets.
  quarvel-server [--db FILE] ad set [--platform PLATFORM --game GAME] [--banner-unit ID]
                 [--insert-unit ID] [--banner MENU,ROUND,OPTIONS,PAUSE,WIN,OVER]
                 [--insert FIRST,WIN,OVER,END]
      Changes the default row (or the row of PLATFORM and GAME, made from the default row when
      it is new). An interval n shows the ad at every n-th chance, 0 never; 0 to 255. The game
      (platform "google_play", name "quarvel") asks on its first start and every fourth start.
  quarvel-server [--db FILE] account remove DIGEST
      Removes the account whose id's digest begins with DIGEST (16 to 64 hex digits: the game's
      credits screen shows the first 16 to its player), and its entries on the daily board. When
      more than one account begins so, none is removed. The game of a removed account gets a new
      one at its next start.
  quarvel-server [--db FILE] accounts count
      Counts the accounts.
  quarvel-server [--db FILE] accounts prune --inactive DAYS
      Removes every account not seen for DAYS days (1 to 36500), with its daily entries.
  quarvel-server [--db FILE] accounts backdate SECONDS
      Moves the last-seen time of every account SECONDS into the past, to try out what a game
      gets for time away (the log-in reports at most a day).
  quarvel-server [--db FILE] backup FILE
      Copies the SQLite database into FILE (replaced once the copy is whole) while it is being
      served: the copy holds every write that was done when the backup began. A PostgreSQL
      database is backed up with pg_dump (see the manual page).
  quarvel-server [--db FILE] restore FILE
      Replaces the content of the SQLite database with the backup FILE; stop the server first.
      A PostgreSQL database is restored with pg_restore.
  quarvel-server [--db FILE] --check
      Tests that the database answers and holds this server's tables, changing nothing; exits 0
      when it does, else 1 with the reason.
  quarvel-server --version
      Prints the version.
  quarvel-server -h | --help
      This text.

Options go anywhere on the line, their values as the next word or after "=" (--ports 0,0 or
--ports=0,0); each command takes only its own.

--config FILE reads the options db, host, ports, request-timeout, per-address,
integrity-check, allow-origin (a comma list), metrics-port and metrics-host from FILE, one
"KEY = VALUE" a line ("#" starts a comment line); without --config, /etc/quarvel-server.conf
is read when it exists. An option on the command line wins over the file.

--db FILE chooses the database (default $XDG_DATA_HOME/quarvel-server/server.db, else
~/.local/share/quarvel-server/server.db). It is created when missing. --db postgresql://...
(or postgres://...) uses a PostgreSQL database instead, given as a libpq connection URI, e.g.
postgresql://quarvel@db.internal/quarvel or postgresql:///quarvel?host=/run/postgresql; any
number of servers may share it. A URI may name a primary and its standbys,
postgresql://quarvel@db1,db2/quarvel: the server connects only to the one that takes writes, so
it finds a promoted standby by itself, and answers 503 until there is one. Serving and the
administration create or upgrade the tables.

While serving, GET /health on either port answers 200 "ok", or 503 and the reason when the
database does not answer, cannot be written, or (SQLite) its file was deleted, replaced or found
damaged; writes to such a file are refused with 503. Every request is logged on standard error
as one line of key=value fields after the time (ISO 8601, UTC) and the client's address, never
its body.

The daily board: POST /daily takes a game's taps on the day's board (today or yesterday, UTC),
replays them with the game's rules and keeps the replayed score, one entry per account and
day, with the player's name (3 to 16 of A-Z a-z 0-9 space - _ .); it answers the player's rank
and the day's top ten, and refuses a list that does not replay or a claimed score that differs
(400), a second entry with other taps (409). GET /daily is a page of today's and yesterday's
tables and the day's par: the score of the line the level lab's strongest player (nmcs3) finds
on the board, searched once a day on the page's first visit (50,000 playouts a tap, at most
20 s), in the background.
)";

// Set once `serve` has read its command line: from then on a failure is a line of the log, with its time.
bool serving = false;

struct UsageError {
    std::string message;
};

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Every option of every command, anywhere on the line: each command says which of them it takes.
const std::vector<cli::CommandLine::Option>& optionTable() {
    using Takes = cli::CommandLine::Takes;
    static const std::vector<cli::CommandLine::Option> table = {
        {"db", Takes::Value},
        {"check", Takes::Nothing},
        {"host", Takes::Value},
        {"ports", Takes::Value},
        {"platform", Takes::Value},
        {"game", Takes::Value},
        {"banner-unit", Takes::Value},
        {"insert-unit", Takes::Value},
        {"banner", Takes::Value},
        {"insert", Takes::Value},
        {"request-timeout", Takes::Value},
        {"per-address", Takes::Value},
        {"integrity-check", Takes::Value},
        {"metrics-port", Takes::Value},
        {"metrics-host", Takes::Value},
        {"allow-origin", Takes::Value},
        {"config", Takes::Value},
        {"inactive", Takes::Value},
    };
    return table;
}

// The options every command takes.
const std::vector<std::string> kGlobalOptions = {"db", "check", "config"};
// The options a configuration file may give.
const std::vector<std::string> kConfigKeys = {
    "db",           "host",         "ports",       "request-timeout", "per-address", "integrity-check",
    "allow-origin", "metrics-port", "metrics-host"};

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

// As many open files as the system lets this process have: each connection takes one.
void raiseOpenFileLimit() {
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

int serve(const std::string& db, Args& args) {
    std::string host = "127.0.0.1";
    int adPort = kDefaultAdPort;
    int userPort = kDefaultUserPort;
    server::FrontLimits limits;
    int integrityCheck = kDefaultIntegrityCheck;
    args.onlyOptions("serve", {"host", "ports", "request-timeout", "per-address", "integrity-check",
                               "allow-origin", "metrics-port", "metrics-host"});
    args.done();
    // A number option's value from `least` to `most`, or `otherwise` when it is not given.
    const auto number = [&](const char* name, const char* what, const int least, const int most,
                            const int otherwise) {
        const auto given = args.option(name);
        if (!given) {
            return otherwise;
        }
        const auto value = server::parseNumbers(*given, 1, least, most);
        if (!value) {
            throw UsageError{std::string("--") + name + " takes " + what + " from " + std::to_string(least) +
                             " to " + std::to_string(most)};
        }
        return (*value)[0];
    };
    limits.requestSeconds = static_cast<unsigned>(
        number("request-timeout", "seconds", 1, 3600, static_cast<int>(limits.requestSeconds)));
    limits.perAddress = static_cast<unsigned>(
        number("per-address", "a number", 0, 1000000, static_cast<int>(limits.perAddress)));
    integrityCheck = number("integrity-check", "seconds", 0, 86400, integrityCheck);
    if (const auto given = args.option("host")) {
        host = *given;
        if (!server::isHost(host)) {
            throw UsageError{"--host takes a numeric address or localhost: " + host};
        }
    }
    // No metrics port unless asked: several processes on one machine would otherwise fight for one.
    const int metricsPort = number("metrics-port", "a port", 0, 65535, -1);
    std::string metricsHost = "127.0.0.1";
    if (const auto given = args.option("metrics-host")) {
        metricsHost = *given;
        if (!server::isHost(metricsHost)) {
            throw UsageError{"--metrics-host takes a numeric address or localhost: " + metricsHost};
        }
        if (metricsPort < 0) {
            throw UsageError{"--metrics-host goes with --metrics-port"};
        }
    }
    if (const auto given = args.option("ports")) {
        const auto ports = server::parseNumbers(*given, 2, 0, 65535);
        if (!ports) {
            throw UsageError{"--ports takes two ports from 0 to 65535, AD,USER"};
        }
        adPort = (*ports)[0];
        userPort = (*ports)[1];
    }
    std::vector<std::string> origins;
    for (const std::string& given : args.options("allow-origin")) {
        size_t from = 0;
        for (;;) {
            const size_t comma = given.find(',', from);
            std::string item =
                given.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            // "a, b" as well as "a,b".
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            const auto origin = server::parseOrigin(item);
            if (!origin) {
                throw UsageError{
                    "--allow-origin takes a page's origin, http:// or https:// and a host with "
                    "an optional port, nothing after: " +
                    item};
            }
            origins.push_back(*origin);
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
    }

    serving = true;
    // The library's threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raiseOpenFileLimit();

    const std::unique_ptr<Store> store = server::openStore(db);
    store->watch(integrityCheck);
    const server::Exchange exchange(*store);
    server::Metrics metrics(*store);
    server::HttpFront front(exchange, &metrics);
    front.allowOrigins(origins);
    front.start(host, adPort, userPort, limits);
    server::MetricsFront metricsFront(metrics);
    std::string metricsAt;
    if (metricsPort >= 0) {
        metricsFront.start(metricsHost, metricsPort);
        const bool v6 = metricsHost.find(':') != std::string::npos;
        metricsAt = " metrics=" + (v6 ? "[" + metricsHost + "]" : metricsHost) + ":" +
                    std::to_string(metricsFront.port());
    }
    std::printf("quarvel-server: listening on %s ad=%d user=%d%s\n", host.c_str(), front.adPort(),
                front.userPort(), metricsAt.c_str());
    std::fflush(stdout);
    server::logLine("listening on %s ad=%d user=%d%s", host.c_str(), front.adPort(), front.userPort(),
                    metricsAt.c_str());

    int received = 0;
    sigwait(&stopSignals, &received);
    metricsFront.stop();
    front.stop();
    server::logLine("stopped");
    return 0;
}

std::string readText(const std::string& text) {
    if (text != "-") {
        return text;
    }
    // One byte more than a note may hold, so that a longer text is refused rather than cut.
    std::string read(server::kMaxNoteBytes + 1, '\0');
    std::cin.read(read.data(), static_cast<std::streamsize>(read.size()));
    read.resize(static_cast<size_t>(std::cin.gcount()));
    // The shell's final newline is not part of the note.
    if (!read.empty() && read.back() == '\n') {
        read.pop_back();
    }
    return read;
}

void printNoteText(const std::string& text) {
    for (const char c : text) {
        if (c == '\n') {
            std::cout << "\\n";
        } else if (c == '\\') {
            std::cout << "\\\\";
        } else {
            std::cout << c;
        }
    }
}

// A note id as the administration takes it: one of the server's.
int noteID(const std::string& text) {
    long long id = 0;
    if (!cli::CommandLine::wholeNumber(text, Store::kFirstNoteID, Store::kLastNoteID, id)) {
        throw UsageError{"a note's ID is a number from " + std::to_string(Store::kFirstNoteID) + " to " +
                         std::to_string(Store::kLastNoteID) + " (1 to 10 are the game's own): " + text};
    }
    return static_cast<int>(id);
}

int note(const std::string& db, Args& args) {
    const std::string action = args.take("note add, list, edit or remove");
    args.onlyOptions("note " + action, {});
    if (action == "add") {
        const std::string text = readText(args.take("the note's text"));
        args.done();
        if (const char* problem = server::noteProblem(text)) {
            throw UsageError{std::string("the note ") + problem};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        std::cout << "added note " << store->addNote(text, now()) << "\n";
        return 0;
    }
    if (action == "list") {
        args.done();
        const std::unique_ptr<Store> store = server::openStore(db);
        const std::vector<server::Note> notes = store->notesAfter(0, Store::kLastNoteID);
        if (notes.empty()) {
            std::cout << "no notes yet (the game's own are 1 to 10; the server's start at "
                      << Store::kFirstNoteID << ")\n";
        }
        for (const server::Note& n : notes) {
            std::cout << n.id << "\t";
            printNoteText(n.text);
            std::cout << "\n";
        }
        return 0;
    }
    if (action == "edit") {
        const int id = noteID(args.take("the note's ID"));
        const std::string text = readText(args.take("the note's text"));
        args.done();
        if (const char* problem = server::noteProblem(text)) {
            throw UsageError{std::string("the note ") + problem};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        if (!store->editNote(id, text)) {
            std::cerr << "quarvel-server: there is no note " << id << "\n";
            return 1;
        }
        std::cout << "changed note " << id << "\n";
        return 0;
    }
    if (action == "remove") {
        const int id = noteID(args.take("the note's ID"));
        args.done();
        const std::unique_ptr<Store> store = server::openStore(db);
        if (!store->removeNote(id)) {
            std::cerr << "quarvel-server: there is no note " << id << "\n";
            return 1;
        }
        std::cout << "removed note " << id << "\n";
        return 0;
    }
    throw UsageError{"unknown note command: " + action};
}

void printAd(const std::string& title, const AdSettings& ad) {
    std::cout << title << "\n"
              << "  banner unit        " << ad.bannerUnit << "\n"
              << "  banner             menu " << ad.banner[0] << ", round " << ad.banner[1] << ", options "
              << ad.banner[2] << ", pause " << ad.banner[3] << ", win " << ad.banner[4] << ", game over "
              << ad.banner[5] << "\n"
              << "  interstitial unit  " << ad.insertUnit << "\n"
              << "  interstitial       first " << ad.insert[0] << ", win " << ad.insert[1] << ", game over "
              << ad.insert[2] << ", end " << ad.insert[3] << "\n";
}

std::string rowTitle(const std::string& platform, const std::string& game) {
    return platform.empty() ? "default" : "platform " + platform + ", game " + game;
}

void checkName(const std::string& name, const char* what) {
    if (!server::isName(name)) {
        throw UsageError{std::string(what) + " must be 1 to 64 printable ASCII characters"};
    }
}

int ad(const std::string& db, Args& args) {
    const std::string action = args.take("ad show or ad set");
    if (action == "show") {
        args.onlyOptions("ad show", {});
        if (args.empty()) {
            const std::unique_ptr<Store> store = server::openStore(db);
            for (const server::AdRow& row : store->adRows()) {
                printAd(rowTitle(row.platform, row.game), row.settings);
            }
            return 0;
        }
        const std::string platform = args.take("PLATFORM");
        const std::string game = args.take("GAME");
        args.done();
        checkName(platform, "PLATFORM");
        checkName(game, "GAME");
        const std::unique_ptr<Store> store = server::openStore(db);
        bool own = false;
        for (const server::AdRow& row : store->adRows()) {
            own = own || (row.platform == platform && row.game == game);
        }
        printAd(rowTitle(platform, game) + (own ? "" : " (no row of its own: the default row)"),
                store->adSettings(platform, game));
        return 0;
    }
    if (action != "set") {
        throw UsageError{"unknown ad command: " + action};
    }
    std::string platform;
    std::string game;
    std::optional<std::string> bannerUnit;
    std::optional<std::string> insertUnit;
    std::optional<std::vector<int>> banner;
    std::optional<std::vector<int>> insert;
    args.onlyOptions("ad set", {"platform", "game", "banner-unit", "insert-unit", "banner", "insert"});
    args.done();
    if (const auto given = args.option("platform")) {
        platform = *given;
        checkName(platform, "--platform");
    }
    if (const auto given = args.option("game")) {
        game = *given;
        checkName(game, "--game");
    }
    for (const char* const option : {"banner-unit", "insert-unit"}) {
        if (const auto unit = args.option(option)) {
            if (!server::isUnitID(*unit)) {
                throw UsageError{"--" + std::string(option) + " takes 1 to 255 printable ASCII characters"};
            }
            (option == std::string("banner-unit") ? bannerUnit : insertUnit) = *unit;
        }
    }
    if (const auto given = args.option("banner")) {
        banner = server::parseNumbers(*given, 6, 0, 255);
        if (!banner) {
            throw UsageError{"--banner takes six intervals from 0 to 255: MENU,ROUND,OPTIONS,PAUSE,WIN,OVER"};
        }
    }
    if (const auto given = args.option("insert")) {
        insert = server::parseNumbers(*given, 4, 0, 255);
        if (!insert) {
            throw UsageError{"--insert takes four intervals from 0 to 255: FIRST,WIN,OVER,END"};
        }
    }
    if (platform.empty() != game.empty()) {
        throw UsageError{"--platform and --game go together"};
    }
    if (!bannerUnit && !insertUnit && !banner && !insert) {
        throw UsageError{"ad set needs at least one of --banner-unit, --insert-unit, --banner, --insert"};
    }
    const std::unique_ptr<Store> store = server::openStore(db);
    AdSettings settings = store->adSettings(platform, game);
    if (bannerUnit) {
        settings.bannerUnit = *bannerUnit;
    }
    if (insertUnit) {
        settings.insertUnit = *insertUnit;
    }
    if (banner) {
        std::copy(banner->begin(), banner->end(), settings.banner.begin());
    }
    if (insert) {
        std::copy(insert->begin(), insert->end(), settings.insert.begin());
    }
    store->setAdSettings(platform, game, settings);
    printAd(rowTitle(platform, game), settings);
    return 0;
}

std::string utcTime(const std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts = {};
    char text[32] = {};
    if (gmtime_r(&time, &parts) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) {
        return std::to_string(seconds);
    }
    return text;
}

int account(const std::string& db, Args& args) {
    const std::string action = args.take("account remove");
    args.onlyOptions("account " + action, {});
    if (action != "remove") {
        throw UsageError{"unknown account command: " + action};
    }
    std::string digest = args.take("the account's DIGEST");
    args.done();
    if (!server::isDigestPrefix(digest, Store::kDigestDigits)) {
        throw UsageError{"an account's DIGEST is " + std::to_string(Store::kDigestDigits) +
                         " to 64 hex digits, as the game's credits screen shows them"};
    }
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::unique_ptr<Store> store = server::openStore(db);
    const std::vector<server::Account> found = store->removeAccount(digest);
    if (found.empty()) {
        std::cerr << "quarvel-server: no account's digest begins with " << digest << "\n";
        return 1;
    }
    if (found.size() > 1) {
        std::cerr << "quarvel-server: more than one account's digest begins with " << digest
                  << "; give more of its digits (nothing was removed)\n";
        return 1;
    }
    const server::Account& removed = found[0];
    std::cout << "removed account " << removed.digest << " (" << removed.platform << ", created "
              << utcTime(removed.created) << ", last seen " << utcTime(removed.lastSeen) << ")\n";
    return 0;
}

int accounts(const std::string& db, Args& args) {
    const std::string action = args.take("accounts count, backdate or prune");
    args.onlyOptions("accounts " + action,
                     action == "prune" ? std::vector<std::string>{"inactive"} : std::vector<std::string>{});
    if (action == "count") {
        args.done();
        const std::unique_ptr<Store> store = server::openStore(db);
        std::cout << store->countAccounts() << "\n";
        return 0;
    }
    if (action == "backdate") {
        const auto seconds = server::parseNumbers(args.take("SECONDS"), 1, 0, 10 * 365 * 86400);
        args.done();
        if (!seconds) {
            throw UsageError{"backdate takes a number of seconds"};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        std::cout << "moved " << store->backdateAccounts("", (*seconds)[0]) << " accounts\n";
        return 0;
    }
    if (action == "prune") {
        args.done();
        const auto days = args.option("inactive");
        long long count = 0;
        if (!days || !cli::CommandLine::wholeNumber(*days, 1, 36500, count)) {
            throw UsageError{"accounts prune takes --inactive DAYS, 1 to 36500"};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        std::cout << "removed " << store->pruneAccounts(now() - count * 86400) << " accounts not seen for "
                  << count << " days\n";
        return 0;
    }
    throw UsageError{"unknown accounts command: " + action};
}

int backup(const std::string& db, Args& args, const bool restoring) {
    const std::string command = restoring ? "restore" : "backup";
    args.onlyOptions(command, {});
    const std::string file = args.take("the backup FILE");
    args.done();
    if (server::isPostgresURI(db)) {
        std::cerr << "quarvel-server: a PostgreSQL database is " << (restoring ? "restored" : "backed up")
                  << " with " << (restoring ? "pg_restore" : "pg_dump") << ", e.g. "
                  << (restoring ? "pg_restore --clean --if-exists --no-owner --dbname=DATABASE FILE"
                                : "pg_dump --format=custom --file=FILE DATABASE")
                  << " (quarvel-server(8) says more)\n";
        return 1;
    }
    const server::BackupCount counts =
        restoring ? server::restoreSqliteStore(db, file) : server::backupSqliteStore(db, file);
    std::cout << (restoring ? "restored " : "backed up ") << counts.accounts << " accounts and "
              << counts.notes << " notes " << (restoring ? "from " : "to ") << file << "\n";
    return 0;
}

// The configuration file's entries: the one --config names, else the default one where it exists.
std::vector<server::ConfigEntry> configuration(const cli::CommandLine& line) {
    std::optional<std::string> path;
    for (const cli::CommandLine::Word& word : line.words()) {
        if (word.option == "config") {
            path = word.value;
        }
    }
    if (!path) {
        std::error_code error;
        if (!std::filesystem::exists(server::kDefaultConfig, error)) {
            return {};
        }
        path = server::kDefaultConfig;
    }
    if (path->empty()) {
        throw UsageError{"--config needs a file"};
    }
    return server::readConfig(*path, kConfigKeys);
}

int run(const int argc, char** argv) {
    cli::CommandLine line(optionTable(), true);
    std::string error;
    if (!line.parse(argc, argv, error)) {
        throw UsageError{error};
    }
    if (line.help()) {
        std::cout << kHelp;
        return 0;
    }
    if (line.version()) {
        std::cout << "quarvel-server " << QUARVEL_VERSION << "\n";
        return 0;
    }
    Args args(line, configuration(line));
    std::string db = args.option("db").value_or("");
    if (args.option("db") && db.empty()) {
        throw UsageError{"--db needs a file or a postgresql:// URI"};
    }
    if (args.option("check")) {
        if (!args.empty()) {
            throw UsageError{"--check takes no command: " + args.peek()};
        }
        args.onlyOptions("--check", {});
        if (db.empty()) {
            db = server::defaultDatabase();
        }
        if (const auto problem = server::checkStore(db)) {
            std::cerr << "quarvel-server: check failed: " << *problem << "\n";
            return 1;
        }
        std::cout << "quarvel-server: the database " << server::displayName(db)
                  << " is ready (schema version " << Store::kSchemaVersion << ")\n";
        return 0;
    }
    const std::string command = args.take("a command (serve, note, ad, account, accounts, backup, restore)");
    if (db.empty()) {
        db = server::defaultDatabase();
    }
    if (command == "serve") {
        return serve(db, args);
    }
    if (command == "note") {
        return note(db, args);
    }
    if (command == "ad") {
        return ad(db, args);
    }
    if (command == "account") {
        return account(db, args);
    }
    if (command == "accounts") {
        return accounts(db, args);
    }
    if (command == "backup" || command == "restore") {
        return backup(db, args, command == "restore");
    }
    throw UsageError{"unknown command: " + command};
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& error) {
        return cli::CommandLine::usageError("quarvel-server", error.message);
    } catch (const std::exception& error) {
        if (serving) {
            server::logLine("%s", error.what());
        } else {
            std::cerr << "quarvel-server: " << error.what() << "\n";
        }
        return 1;
    }
}
