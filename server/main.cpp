// quarvel-server: the reference command server of the game, and its administration.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Config.h"
#include "DataFolder.h"
#include "Log.h"
#include "Store.h"
#include "Version.h"
#include "cli/CommandLine.h"

namespace {

using server::Store;
using server::commands::Args;
using server::commands::UsageError;

// Printed as it stands by --help. The raw string ends at the first closing parenthesis directly
// followed by a double quote, so the text must not hold that pair. Its figures are plain text, not
// taken from the constants: the 16 digits of a digest, the day's top ten and the one-day limit on
// time away repeat kDigestDigits, kDailyTop and kMaxAway in Store.h, and a change there has to be
// made here by hand.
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

// Every option of every command, anywhere on the line: each command says which of them it takes.
const std::vector<cli::CommandLine::Option>& optionTable() {
    using Takes = cli::CommandLine::Takes;
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // stays good. An option missing here is unknown to every command. "check" alone takes no
    // value; each of the others uses the next word or what follows "=".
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
// The options a configuration file may give.
const std::vector<std::string> kConfigKeys = {
    "db",           "host",         "ports",       "request-timeout", "per-address", "integrity-check",
    "allow-origin", "metrics-port", "metrics-host"};

// The configuration file's entries: the one --config names, else the default one where it exists.
std::vector<server::ConfigEntry> configuration(const cli::CommandLine& line) {
    // Stays unset when the line has no --config, which is different from a --config with an empty
    // value: the first falls back to the default file, the second is refused below.
    std::optional<std::string> path;
    for (const cli::CommandLine::Word& word : line.words()) {
        if (word.option == "config") {
            // No break here: when --config is given more than once, the last one wins.
            path = word.value;
        }
    }
    if (!path) {
        // With an error code, exists() does not throw; a default path that cannot be examined
        // counts as absent, and the program goes on without a configuration file. A file named by
        // --config skips this test and goes straight to readConfig.
        std::error_code error;
        if (!std::filesystem::exists(server::kDefaultConfig, error)) {
            return {};
        }
        path = server::kDefaultConfig;
    }
    if (path->empty()) {
        throw UsageError{"--config needs a file"};
    }
    // The list of keys goes along because a file may set fewer options than the command line.
    // "config" is not among them, so one file cannot name another, nor are the options of single
    // administration commands such as "inactive" or "banner".
    return server::readConfig(*path, kConfigKeys);
}

// Carries out one command line and returns the process's exit status. It settles help and version
// first, then joins the command line with the configuration file, picks the database, and either
// runs the check or hands the remaining arguments to the command's own function. A mistake in the
// usage leaves as a UsageError and other failures as exceptions; main turns both into a message
// and a status.
int run(const int argc, char** argv) {
    cli::CommandLine line(optionTable(), true);
    std::string error;
    if (!line.parse(argc, argv, error)) {
        throw UsageError{error};
    }
    // Help and version are answered before the configuration is read, so a faulty configuration
    // file cannot keep them from working.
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
    // value_or makes a missing --db and an empty one look alike, so the option is asked for again:
    // a missing one gets the default database later, while an empty one, as a script with an unset
    // variable would pass, is refused rather than silently using the default.
    if (args.option("db") && db.empty()) {
        throw UsageError{"--db needs a file or a postgresql:// URI"};
    }
    if (args.option("check")) {
        // --check stands in the place of a command, so a word left over, as in "--check serve", is
        // an error instead of being ignored.
        if (!args.empty()) {
            throw UsageError{"--check takes no command: " + args.peek()};
        }
        args.onlyOptions("--check", {});
        if (db.empty()) {
            db = server::defaultDatabase();
        }
        // checkStore returns the reason for a failure, so a value here means trouble. Unlike
        // openStore it neither creates nor upgrades tables, which lets a script test a database
        // without touching it. The reason goes to standard error with status 1, the good news to
        // standard output with status 0.
        if (const auto problem = server::checkStore(db)) {
            std::cerr << "quarvel-server: check failed: " << *problem << "\n";
            return 1;
        }
        // displayName leaves out the password a connection URI may carry; printing `db` itself
        // would show it.
        std::cout << "quarvel-server: the database " << server::displayName(db)
                  << " is ready (schema version " << Store::kSchemaVersion << ")\n";
        return 0;
    }
    // Takes the command's word off the arguments, so the function called below finds only its own
    // words. The names listed in this text must be kept in step with the comparisons that follow.
    const std::string command = args.take("a command (serve, note, ad, account, accounts, backup, restore)");
    if (db.empty()) {
        db = server::defaultDatabase();
    }
    if (command == "serve") {
        return server::commands::serve(db, args);
    }
    if (command == "note") {
        return server::commands::note(db, args);
    }
    if (command == "ad") {
        return server::commands::ad(db, args);
    }
    if (command == "account") {
        return server::commands::account(db, args);
    }
    if (command == "accounts") {
        return server::commands::accounts(db, args);
    }
    // One function serves both directions; its last argument is true for restore, which overwrites
    // the database, and false for backup, which only copies it. Swapping them would destroy data.
    if (command == "backup" || command == "restore") {
        return server::commands::backup(db, args, command == "restore");
    }
    // Reached only when no command matched, since each branch above returns. The comparison is
    // exact: "Serve" or "notes" ends here.
    throw UsageError{"unknown command: " + command};
}

}  // namespace

// The last stop for exceptions: one that left main would end the process through std::terminate,
// without a readable message or a chosen exit status. Usage mistakes get their own handler, whose
// status comes from usageError; other standard exceptions, StoreError among them, end in status 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& error) {
        return cli::CommandLine::usageError("quarvel-server", error.message);
    } catch (const std::exception& error) {
        // Once serving, the message goes through the log like the server's other lines; an
        // administration command prints it plainly under the program's name.
        if (server::commands::serving()) {
            // The message is passed as an argument, not as the format, so a percent sign in it, as
            // in an escaped URI, is printed as it is.
            server::logLine("%s", error.what());
        } else {
            std::cerr << "quarvel-server: " << error.what() << "\n";
        }
        return 1;
    }
}
