// The administration of quarvel-server: the notes, the ad settings, the accounts, and the SQLite file's
// backup and restore.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Store.h"
#include "Validate.h"

namespace server::commands {

namespace {

using server::AdSettings;
using server::Store;

// Seconds since 1970, the unit in which notes are dated and in which pruning reckons its limit.
std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Gives the text of a note from the command line, or from standard input when the argument is "-".
// It doesn't judge the text; the callers pass it to noteProblem().
std::string readText(const std::string& text) {
    if (text != "-") {
        return text;
    }
    // One byte more than a note may hold, so that a longer text is refused rather than cut.
    std::string read(server::kMaxNoteBytes + 1, '\0');
    // Reads to the end of the input or until the buffer is full. Ending early is the usual case,
    // so the stream's state is not looked at and gcount() tells how much of the filled string is
    // real.
    std::cin.read(read.data(), static_cast<std::streamsize>(read.size()));
    read.resize(static_cast<size_t>(std::cin.gcount()));
    // The shell's final newline is not part of the note.
    if (!read.empty() && read.back() == '\n') {
        // Only one newline goes: "a\n\n" keeps its first. A note of exactly kMaxNoteBytes with the
        // shell's newline fills the buffer and comes down to the permitted size here.
        read.pop_back();
    }
    return read;
}

// Prints a note on a single line, so that `note list` stays one line per note.
void printNoteText(const std::string& text) {
    for (const char c : text) {
        if (c == '\n') {
            std::cout << "\\n";
        } else if (c == '\\') {
            // Doubled so that the output can be told apart: a line break prints as \n, while a
            // backslash and an n typed in the note print as \\n.
            std::cout << "\\\\";
        } else {
            std::cout << c;
        }
    }
}

// A note id as the administration takes it: one of the server's.
int noteID(const std::string& text) {
    long long id = 0;
    // The bounds keep the game's own notes, 1 to 10, out of reach of edit and remove.
    if (!cli::CommandLine::wholeNumber(text, Store::kFirstNoteID, Store::kLastNoteID, id)) {
        throw UsageError{"a note's ID is a number from " + std::to_string(Store::kFirstNoteID) + " to " +
                         std::to_string(Store::kLastNoteID) + " (1 to 10 are the game's own): " + text};
    }
    return static_cast<int>(id);
}

}  // namespace

// Each action takes its arguments, checks them and calls done() before it opens the store, so a
// mistyped command never gets to the database. A wrong call throws UsageError; a well-formed one
// for a note that isn't there returns 1.
int note(const std::string& db, Args& args) {
    const std::string action = args.take("note add, list, edit or remove");
    args.onlyOptions("note " + action, {});
    if (action == "add") {
        const std::string text = readText(args.take("the note's text"));
        args.done();
        // The result is null for a good note, otherwise the end of a sentence that begins with
        // "the note".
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
        // 0 is below every ID the server gives, so the list starts with its first note.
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
        // The ID is checked before the text is taken, so a bad one is refused without waiting for
        // standard input.
        const int id = noteID(args.take("the note's ID"));
        const std::string text = readText(args.take("the note's text"));
        args.done();
        if (const char* problem = server::noteProblem(text)) {
            throw UsageError{std::string("the note ") + problem};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        // False means that no note has this ID. The range was checked above, so this is a matter
        // of what is stored and not of usage.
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

namespace {

// The places in both arrays have fixed meanings, in the same order as the numbers of --banner and
// --insert. A change of order has to be made here and in the usage texts of `ad set` together.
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

// The default row is the one with an empty platform. The game needs no test of its own, since `ad
// set` refuses one without the other.
std::string rowTitle(const std::string& platform, const std::string& game) {
    return platform.empty() ? "default" : "platform " + platform + ", game " + game;
}

// `what` is the argument as the user knows it, e.g. PLATFORM in `ad show` and --platform in `ad
// set`.
void checkName(const std::string& name, const char* what) {
    if (!server::isName(name)) {
        throw UsageError{std::string(what) + " must be 1 to 64 printable ASCII characters"};
    }
}

}  // namespace

namespace {

// `ad show`: every row, or the one a platform and game get.
int adShow(const std::string& db, Args& args) {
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
    // adSettings() falls back to the default row without saying so. The rows are searched for an
    // exact match of both names, just to tell the user which of the two is being shown.
    bool own = false;
    for (const server::AdRow& row : store->adRows()) {
        own = own || (row.platform == platform && row.game == game);
    }
    printAd(rowTitle(platform, game) + (own ? "" : " (no row of its own: the default row)"),
            store->adSettings(platform, game));
    return 0;
}

// `ad set`: changes the default row, or a platform and game's.
int adSet(const std::string& db, Args& args) {
    // Both stay empty when the options are not given, and that pair names the default row.
    std::string platform;
    std::string game;
    // An option that was not given stays unset here, which later means "keep the stored value".
    std::optional<std::string> bannerUnit;
    std::optional<std::string> insertUnit;
    std::optional<std::vector<int>> banner;
    std::optional<std::vector<int>> insert;
    args.onlyOptions("ad set", {"platform", "game", "banner-unit", "insert-unit", "banner", "insert"});
    // `ad set` takes options only, so any word left over is an error.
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
        // Six numbers or nothing: a wrong count or a number out of range gives no value and is
        // refused at once. So an unset `banner` further down can only mean that the option was not
        // given.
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
    // True when exactly one of the two is given. An empty name can't be mistaken for a missing
    // one, because checkName() has already refused it.
    if (platform.empty() != game.empty()) {
        throw UsageError{"--platform and --game go together"};
    }
    if (!bannerUnit && !insertUnit && !banner && !insert) {
        throw UsageError{"ad set needs at least one of --banner-unit, --insert-unit, --banner, --insert"};
    }
    const std::unique_ptr<Store> store = server::openStore(db);
    // The whole row is read, changed in the given parts and written back. A platform and game
    // without a row start from the default's values: setting only --banner for them stores the
    // default's units and interstitial numbers along with it.
    AdSettings settings = store->adSettings(platform, game);
    if (bannerUnit) {
        settings.bannerUnit = *bannerUnit;
    }
    if (insertUnit) {
        settings.insertUnit = *insertUnit;
    }
    if (banner) {
        // std::copy doesn't check the room at the target; it fits because parseNumbers() was asked
        // for exactly six numbers. The four of `insert` below rest on the same check.
        std::copy(banner->begin(), banner->end(), settings.banner.begin());
    }
    if (insert) {
        std::copy(insert->begin(), insert->end(), settings.insert.begin());
    }
    store->setAdSettings(platform, game, settings);
    printAd(rowTitle(platform, game), settings);
    return 0;
}

}  // namespace

int ad(const std::string& db, Args& args) {
    const std::string action = args.take("ad show or ad set");
    if (action == "show") {
        return adShow(db, args);
    }
    if (action != "set") {
        throw UsageError{"unknown ad command: " + action};
    }
    return adSet(db, args);
}

// Writes a time as in 1970-01-01T00:00:00Z, which is what 0 gives.
std::string utcTime(const std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts = {};
    char text[32] = {};
    // gmtime_r fails when the year doesn't fit its field, and strftime returns 0 when the text
    // doesn't fit the buffer. In both cases the bare number is printed, so an odd time in the
    // database doesn't stop the command.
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
    // Fewer digits than this are refused before the store is opened, as a short beginning could
    // fit many accounts.
    if (!server::isDigestPrefix(digest, Store::kDigestDigits)) {
        throw UsageError{"an account's DIGEST is " + std::to_string(Store::kDigestDigits) +
                         " to 64 hex digits, as the game's credits screen shows them"};
    }
    // Digits may be typed in upper case; the search uses lower case. The parameter is an unsigned
    // char because tolower() is undefined for negative values.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::unique_ptr<Store> store = server::openStore(db);
    // Returns the accounts that fit, and removes one only if it is the sole match. The size
    // therefore tells the outcome: none found, one removed, or several found and all kept.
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
    // Only `prune` has an option; --inactive with any other action is refused.
    args.onlyOptions("accounts " + action,
                     action == "prune" ? std::vector<std::string>{"inactive"} : std::vector<std::string>{});
    if (action == "count") {
        args.done();
        const std::unique_ptr<Store> store = server::openStore(db);
        std::cout << store->countAccounts() << "\n";
        return 0;
    }
    if (action == "backdate") {
        // The upper bound is ten years, 315,360,000 seconds, which still fits an int.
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
        // The test for a missing option has to come first, since the second part reads its value.
        if (!days || !cli::CommandLine::wholeNumber(*days, 1, 36500, count)) {
            throw UsageError{"accounts prune takes --inactive DAYS, 1 to 36500"};
        }
        const std::unique_ptr<Store> store = server::openStore(db);
        // The limit is a moment: 30 days give now minus 2,592,000 seconds. `count` is a long long,
        // which the product needs, as 36500 days are 3,153,600,000 seconds and too many for a
        // 32-bit int.
        std::cout << "removed " << store->pruneAccounts(now() - count * 86400) << " accounts not seen for "
                  << count << " days\n";
        return 0;
    }
    throw UsageError{"unknown accounts command: " + action};
}

// Serves both commands, which differ in the direction of the copy and in their messages.
int backup(const std::string& db, Args& args, const bool restoring) {
    const std::string command = restoring ? "restore" : "backup";
    args.onlyOptions(command, {});
    const std::string file = args.take("the backup FILE");
    args.done();
    // Only an SQLite file is copied here. For PostgreSQL the user is told which tool to run, and
    // the result is 1 because nothing was done.
    if (server::isPostgresURI(db)) {
        std::cerr << "quarvel-server: a PostgreSQL database is " << (restoring ? "restored" : "backed up")
                  << " with " << (restoring ? "pg_restore" : "pg_dump") << ", e.g. "
                  << (restoring ? "pg_restore --clean --if-exists --no-owner --dbname=DATABASE FILE"
                                : "pg_dump --format=custom --file=FILE DATABASE")
                  << " (quarvel-server(8) says more)\n";
        return 1;
    }
    // `db` is the live database and `file` the backup in both calls: a restore reads `file` and
    // changes `db`, a backup goes the other way.
    const server::BackupCount counts =
        restoring ? server::restoreSqliteStore(db, file) : server::backupSqliteStore(db, file);
    std::cout << (restoring ? "restored " : "backed up ") << counts.accounts << " accounts and "
              << counts.notes << " notes " << (restoring ? "from " : "to ") << file << "\n";
    return 0;
}

}  // namespace server::commands
