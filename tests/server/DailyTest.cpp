// The daily board's command and page on each back end, over real HTTP on loopback against the server's
// store, exchange and HTTP front in this process, with a clock the test sets: games of every strength of the
// lab verify and rank, every forged submission is refused with nothing stored, and the page shows the
// tables, the par and every name as text.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DailyKit.h"
#include "DailyPage.h"
#include "DailyPar.h"
#include "Exchange.h"
#include "HttpFront.h"
#include "ServerKit.h"
#include "Store.h"
#include "Validate.h"

using serverkit::post;

namespace {

// A par search small enough for a test, and bound by its playouts alone, so it is the same on every run.
const server::ParBudget kTestPar{200, std::chrono::milliseconds(600000)};

// Every test of this fixture runs once per back end, with a database, store, exchange and HTTP
// front of its own. Requests go over a real socket, while the test moves the clock and looks into
// the database directly.
class DailyOn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test ends in a slash and its parameter; as part of a
        // directory name the slash would ask for a subdirectory.
        std::replace(name.begin(), name.end(), '/', '-');
        dir = serverkit::scratch("daily-" + name);
        database = serverkit::freshDatabase(GetParam(), dir, name);
        SERVERKIT_SKIP_WITHOUT(database);
        store = server::openStore(database);
        // The exchange asks for the time through this function, so adding to the clock moves the
        // server to another day without a restart. The clock is atomic because the test changes it
        // while the server's threads may read it.
        exchange = std::make_unique<server::Exchange>(
            *store, [this] { return clock.load(); }, kTestPar);
        front = std::make_unique<server::HttpFront>(*exchange);
        front->start("127.0.0.1", 0, 0);
    }

    int today() const { return dailykit::dayOf(clock.load()); }
    serverkit::Response daily(const std::string& body) { return post(front->userPort(), "/daily", body); }
    std::string account() { return dailykit::createAccount(front->userPort()); }
    // The result comes back as text, one line per row with "|" between the columns, so the
    // expected values below end in a newline.
    std::string sql(const std::string& statement) const { return serverkit::sql(database, statement); }

    std::string dir;
    std::string database;
    // Midday, so that a day's games never cross midnight.
    std::atomic<std::int64_t> clock{20'000 * 86'400 + 43'200};
    // The order of these three matters: the exchange is built on the store and the front on the
    // exchange. Members are destroyed in reverse, so the front goes first and the store last.
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Exchange> exchange;
    std::unique_ptr<server::HttpFront> front;
};

TEST_P(DailyOn, GamesOfEveryStrengthOfTheLabVerifyAndRankByScoreThenEntry) {
    // Small budgets for the searches: a game of each strength takes moments, and still plays its own line.
    PlayerOptions options;
    options.playoutBudget = 150;
    for (int d = 0; d < 4; ++d) {
        // Each round moves on to a day that has no entries yet, so the ranks and counts below
        // start from an empty table.
        clock += 86'400;
        const int day = today();
        struct Entered {
            std::string name;
            int score;
        };
        std::vector<Entered> entered;
        for (const std::string& strength : playerStrengths()) {
            for (unsigned seed = 1; seed <= 2; ++seed) {
                // The seeds differ between days as well as between games: round 0 plays with 1 and
                // 2, round 3 with 31 and 32.
                options.seed = seed + static_cast<unsigned>(d) * 10;
                const dailykit::Game game = dailykit::play(day, strength, options);
                // Every game gets a new account, since an account may enter a day only once.
                const std::string id = account();
                const std::string name = strength + " " + std::to_string(seed);
                SCOPED_TRACE(daily::dayName(day) + " " + name);
                const serverkit::Response response =
                    daily(dailykit::submit(id, day, name, game.score, game.taps));
                ASSERT_EQ(response.status, 200) << response.body;
                const auto table = dailykit::tableOf(response);
                ASSERT_TRUE(table);
                EXPECT_EQ(table->day, day);
                EXPECT_EQ(table->score, game.score);
                entered.push_back({name, game.score});
                EXPECT_EQ(table->entries, static_cast<int>(entered.size()));
                // The player's rank: one more than those who scored more, or as much and entered earlier.
                const int better =
                    static_cast<int>(std::count_if(entered.begin(), entered.end() - 1,
                                                   [&](const Entered& e) { return e.score >= game.score; }));
                EXPECT_EQ(table->rank, better + 1);
                const int mine = static_cast<int>(std::count_if(
                    table->top.begin(), table->top.end(), [](const dailykit::Row& row) { return row.mine; }));
                // The table shows ten rows at most, so from rank 11 on the player learns the rank
                // from the reply's own field and no row is marked as theirs.
                EXPECT_EQ(mine, table->rank <= 10 ? 1 : 0);
            }
        }
        // The day's table: scores descending, ties in the order they came in.
        std::stable_sort(entered.begin(), entered.end(),
                         [](const Entered& a, const Entered& b) { return a.score > b.score; });
        // An empty account id asks for the table alone. The reply then has score -1 and rank 0,
        // the same values an account without an entry gets, and marks no row.
        const auto table = dailykit::tableOf(daily(dailykit::standings("", day)));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->score, -1);
        EXPECT_EQ(table->rank, 0);
        // Ten full rows need at least five strengths, as each one enters two games a day.
        ASSERT_EQ(table->top.size(), 10u);
        for (size_t i = 0; i < table->top.size(); ++i) {
            EXPECT_EQ(table->top[i].rank, static_cast<int>(i) + 1);
            EXPECT_EQ(table->top[i].name, entered[i].name);
            EXPECT_EQ(table->top[i].score, entered[i].score);
            EXPECT_FALSE(table->top[i].mine);
        }
    }
    EXPECT_EQ(sql("SELECT count(*) FROM daily_entries"),
              std::to_string(4 * 2 * playerStrengths().size()) + "\n");
}

TEST_P(DailyOn, ForgedSubmissionsAreRefusedWithNothingStored) {
    const int day = today();
    const dailykit::Game game = dailykit::play(day, "greedy");
    ASSERT_GE(game.taps.size(), 6u);
    const int score = game.score;
    // The first account is the forger, who must end the table of cases without an entry; the
    // second one enters a real game beforehand, for the case of a second entry.
    const std::string id = account();
    const std::string other = account();

    // One tap changed: the middle one moved to a cell whose list no longer replays to the same score.
    std::vector<Cell> changed;
    // Tries the middle tap on one cell after another and keeps the first list that fails to replay
    // or gives another score. The check is needed because a tap elsewhere in the same group plays
    // the very same game.
    for (int8_t row = 0; row < RulesBoard::ROWS && changed.empty(); ++row) {
        for (int8_t col = 0; col < RulesBoard::COLS && changed.empty(); ++col) {
            std::vector<Cell> taps = game.taps;
            Cell& tap = taps[taps.size() / 2];
            if (tap.row == row && tap.col == col) {
                continue;
            }
            tap = Cell{row, col};
            const daily::Replay replay = daily::replayDaily(day, taps);
            if (!replay.valid || replay.score != score) {
                changed = taps;
            }
        }
    }
    ASSERT_FALSE(changed.empty());
    // A tap on a block with no neighbour of its colour, and one on an empty cell, slipped in where the game
    // has such a block or cell.
    std::vector<Cell> single;
    std::vector<Cell> empty;
    {
        // Follows the honest game on a board of its own and looks at every cell before each tap,
        // as a lone block or an empty cell may turn up only later in the game.
        RulesBoard board = daily::dailyBoard(day);
        for (size_t i = 0; i < game.taps.size(); ++i) {
            for (int8_t row = 0; row < board.rows(); ++row) {
                for (int8_t col = 0; col < board.cols(); ++col) {
                    const bool lone = board.at(row, col) != 0 && board.groupSize(Cell{row, col}) == 1;
                    // A cell that isn't a lone block is paired with the other list, but the
                    // condition below takes it only if it is empty. The first find for each list
                    // is kept.
                    std::vector<Cell>& into = lone ? single : empty;
                    if (into.empty() && (lone || board.at(row, col) == 0)) {
                        // The honest taps before this moment, then the bad one, then the rest: the
                        // list is sound up to the bad tap, so the refusal has to come from
                        // replaying it.
                        into.assign(game.taps.begin(), game.taps.begin() + static_cast<long>(i));
                        into.push_back(Cell{row, col});
                        into.insert(into.end(), game.taps.begin() + static_cast<long>(i), game.taps.end());
                    }
                }
            }
            // The tap is played only after the scan, so that the board in the next round is the
            // one tap i + 1 meets.
            board.pop(game.taps[i]);
        }
    }
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(empty.empty());
    // Takes the list by value and returns the longer copy, so game.taps stays intact for the other
    // cases.
    const auto with = [&](std::vector<Cell> taps, const Cell tap) {
        taps.push_back(tap);
        return taps;
    };
    const auto first = [&](const Cell tap) {
        std::vector<Cell> taps = game.taps;
        taps.front() = tap;
        return taps;
    };
    // Another day's game: valid on its own board, not on this one.
    const dailykit::Game yesterdays = dailykit::play(day - 1, "greedy");
    // Makes sure the case has something to refuse: if yesterday's taps happened to replay on
    // today's board, a 400 would not be due.
    ASSERT_FALSE(daily::replayDaily(day, yesterdays.taps).valid);
    // Both are honest games on the boards of their own days, so only the day itself can be the
    // reason to refuse them.
    const dailykit::Game earlier = dailykit::play(day - 2, "greedy");
    const dailykit::Game tomorrows = dailykit::play(day + 1, "greedy");
    // A second game of the day, entered first by `other`.
    const dailykit::Game second = dailykit::play(day, "lookahead");
    // The two games must differ, because the same taps sent again by the same account would count
    // as a resend and be answered with the standings instead of 409.
    ASSERT_FALSE(dailykit::sameTaps(second.taps, game.taps));
    ASSERT_EQ(daily(dailykit::submit(other, day, "First In", second.score, second.taps)).status, 200);
    std::vector<Cell> oversized = game.taps;
    // Stops at one tap more than kMaxTaps, the shortest list that is too long.
    while (oversized.size() <= static_cast<size_t>(daily::kMaxTaps)) {
        oversized.push_back(Cell{0, 0});
    }
    // Kept as the bare payload, without the request around it, so that one case can add a single
    // byte to it and the end of the test can send it unchanged.
    const std::string honest = dailykit::submission(id, day, "Honest Abe", score, game.taps);

    struct Case {
        const char* what;
        std::string body;
        long status;
    };
    // Each case spoils one thing about a submission. A malformed or unverifiable one gets 400, an
    // unknown account of the right shape 404, and a different second game for a day already
    // entered 409. The name of 17 letters is one over the limit.
    const Case cases[] = {
        {"one tap changed", dailykit::submit(id, day, "Forger", score, changed), 400},
        {"a tap on a single block", dailykit::submit(id, day, "Forger", score, single), 400},
        {"a tap below the board's rows", dailykit::submit(id, day, "Forger", score, first(Cell{10, 0})), 400},
        {"a tap right of the board's columns", dailykit::submit(id, day, "Forger", score, first(Cell{0, 9})),
         400},
        {"a tap far outside", dailykit::submit(id, day, "Forger", score, first(Cell{-1, -1})), 400},
        {"a tap on an empty cell", dailykit::submit(id, day, "Forger", score, empty), 400},
        {"taps after the end", dailykit::submit(id, day, "Forger", score, with(game.taps, game.taps.back())),
         400},
        {"the last tap left out",
         dailykit::submit(id, day, "Forger", score,
                          std::vector<Cell>(game.taps.begin(), game.taps.end() - 1)),
         400},
        {"no taps at all", dailykit::submit(id, day, "Forger", 0, {}), 400},
        {"a claimed score one point higher", dailykit::submit(id, day, "Forger", score + 1, game.taps), 400},
        {"a claimed score one point lower", dailykit::submit(id, day, "Forger", score - 1, game.taps), 400},
        {"another day's taps", dailykit::submit(id, day, "Forger", yesterdays.score, yesterdays.taps), 400},
        {"a day two days back", dailykit::submit(id, day - 2, "Forger", earlier.score, earlier.taps), 400},
        {"tomorrow", dailykit::submit(id, day + 1, "Forger", tomorrows.score, tomorrows.taps), 400},
        {"a second entry the same day with other taps",
         dailykit::submit(other, day, "First In", score, game.taps), 409},
        {"an oversized list", dailykit::submit(id, day, "Forger", score, oversized), 400},
        {"a list announced longer than it is", dailykit::submit(id, day, "Forger", score, game.taps, 45),
         400},
        {"a list of negative length", dailykit::submit(id, day, "Forger", score, game.taps, -2), 400},
        {"bytes after the list", dailykit::requestOf(1, honest + "x"), 400},
        {"a name with a newline", dailykit::submit(id, day, "Abe\nLincoln", score, game.taps), 400},
        {"a name with a control character", dailykit::submit(id, day, "Abe\x01", score, game.taps), 400},
        {"a name with a tab", dailykit::submit(id, day, "Abe\tL", score, game.taps), 400},
        {"a name too short", dailykit::submit(id, day, "Ab", score, game.taps), 400},
        {"a name too long", dailykit::submit(id, day, std::string(17, 'a'), score, game.taps), 400},
        {"a name with a leading space", dailykit::submit(id, day, " Abe", score, game.taps), 400},
        {"a name with two spaces in a row", dailykit::submit(id, day, "Abe  L", score, game.taps), 400},
        {"a name with markup", dailykit::submit(id, day, "<b>Abe</b>", score, game.taps), 400},
        {"a name beyond ASCII", dailykit::submit(id, day, "Zo\xC3\xAB", score, game.taps), 400},
        {"an account id of the wrong shape", dailykit::submit("ABC", day, "Forger", score, game.taps), 400},
        {"an account the server never made",
         dailykit::submit(std::string(32, 'a'), day, "Forger", score, game.taps), 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const serverkit::Response response = daily(c.body);
        EXPECT_EQ(response.status, c.status) << response.body;
        // A refusal carries no reply packet and doesn't repeat the account id it was sent.
        EXPECT_EQ(response.body.find("data="), std::string::npos);
        EXPECT_EQ(response.body.find(id), std::string::npos);
    }
    // Only the entry made before the table, with its own taps and name; the forger has no entry and no name.
    EXPECT_EQ(sql("SELECT score FROM daily_entries"), std::to_string(second.score) + "\n");
    // The one name is First In: a refused submission must not leave its name on the account
    // either.
    EXPECT_EQ(sql("SELECT count(*) FROM accounts WHERE name IS NOT NULL"), "1\n");
    // The forger's account exists and may ask for the table, but has no score or rank in it; the
    // single entry is the other account's.
    const auto own = dailykit::tableOf(daily(dailykit::standings(id, day)));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->score, -1);
    EXPECT_EQ(own->rank, 0);
    EXPECT_EQ(own->entries, 1);
    // And the honest game is still taken afterwards (bytes after the list were its own with one more).
    const auto entered = dailykit::tableOf(daily(dailykit::requestOf(1, honest)));
    // Taking this game shows that the refusals did not use up the account's one entry for the day.
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->score, score);
    EXPECT_EQ(entered->entries, 2);
}

TEST_P(DailyOn, AResendOfTheSameTapsAnswersTheStandingsAndChangesNothing) {
    const int day = today();
    const dailykit::Game game = dailykit::play(day, "lookahead");
    const std::string id = account();
    const std::string body = dailykit::submit(id, day, "Resender", game.score, game.taps);
    const auto entered = dailykit::tableOf(daily(body));
    ASSERT_TRUE(entered);
    // Ten minutes pass between the two, so an entry written anew would carry a later time and show
    // up in the query below.
    clock += 600;
    // The game lost the reply and sends the same again, later: the same standings, the entry as it was.
    const auto again = dailykit::tableOf(daily(body));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->score, entered->score);
    // The entry does not compete with itself: a resend counted as a second game would make two
    // entries.
    EXPECT_EQ(again->rank, 1);
    EXPECT_EQ(again->entries, 1);
    // One row, still with the time of the first submission, which is the clock before the 600
    // seconds were added.
    EXPECT_EQ(sql("SELECT count(*), min(entered) FROM daily_entries"),
              "1|" + std::to_string(clock.load() - 600) + "\n");
    // Yesterday's table is another: the same account may enter it once too, while it is still open.
    const dailykit::Game yesterdays = dailykit::play(day - 1, "greedy");
    const auto before = dailykit::tableOf(
        daily(dailykit::submit(id, day - 1, "Resender", yesterdays.score, yesterdays.taps)));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->day, day - 1);
    EXPECT_EQ(before->entries, 1);
}

TEST_P(DailyOn, TheLatestNameIsShownOnEveryTableAndBadRenamesAreRefused) {
    const int day = today();
    const dailykit::Game game = dailykit::play(day, "greedy");
    const std::string id = account();
    // The first submission also gives the account its name. Names are kept with the account and
    // not with the entry, which is why the rename below reaches a game already in the table.
    ASSERT_TRUE(dailykit::tableOf(daily(dailykit::submit(id, day, "Old Name", game.score, game.taps))));
    const auto renamed = serverkit::replyOf(daily(dailykit::rename(id, "New_Name.2")));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->cmd, 102);
    // A rename is answered with an empty 102; the new name shows only when the standings are asked
    // for again.
    EXPECT_TRUE(renamed->payload.empty());
    const auto table = dailykit::tableOf(daily(dailykit::standings(id, day)));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->top.size(), 1u);
    EXPECT_EQ(table->top[0].name, "New_Name.2");
    EXPECT_TRUE(table->top[0].mine);
    struct Case {
        std::string id;
        std::string name;
        long status;
    };
    // An id of the right shape that belongs to no account gives 404. An empty id is refused with
    // 400 here, though the standings accept it, because a rename needs an account to change.
    for (const Case& c : {Case{id, "No", 400}, Case{id, "Tab\tName", 400}, Case{id, "Trailing ", 400},
                          Case{id, std::string(17, 'x'), 400}, Case{std::string(32, 'b'), "Stranger", 404},
                          Case{"", "Nobody", 400}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(daily(dailykit::rename(c.id, c.name)).status, c.status);
    }
    // Each refused rename has to leave the earlier name in place.
    EXPECT_EQ(sql("SELECT name FROM accounts WHERE name IS NOT NULL"), "New_Name.2\n");
    // Standings for an account that is none, or an id of the wrong shape.
    EXPECT_EQ(daily(dailykit::standings(std::string(32, 'c'), day)).status, 404);
    EXPECT_EQ(daily(dailykit::standings("xyz", day)).status, 400);
    // The commands used here are 1 to 3; a number beyond them is refused as a bad request.
    EXPECT_EQ(daily(serverkit::request(4)).status, 400);
}

TEST_P(DailyOn, ThePageShowsBothTablesTheParAndEveryNameAsText) {
    const int day = today();
    const std::string early = account();
    const std::string late = account();
    dailykit::Game best = dailykit::play(day, "lookahead");
    dailykit::Game next = dailykit::play(day, "greedy");
    // Which player does better depends on the day's board, so the two games are put in order here.
    if (best.score < next.score) {
        std::swap(best, next);
    }
    const dailykit::Game before = dailykit::play(day - 1, "hint");
    // With equal scores the earlier entry would come first, and the rows expected below would be
    // the wrong way round.
    ASSERT_NE(best.score, next.score);
    // The lower score is entered first, so the page can only be right if it sorts by score and not
    // by entry.
    ASSERT_EQ(daily(dailykit::submit(early, day, "Early Bird", next.score, next.taps)).status, 200);
    ASSERT_EQ(daily(dailykit::submit(late, day, "Late Owl", best.score, best.taps)).status, 200);
    ASSERT_EQ(daily(dailykit::submit(early, day - 1, "Early Bird", before.score, before.taps)).status, 200);
    // A name the server would never take, written straight into the database: the page still shows it as
    // text.
    const std::string hostile = "<script>alert(1)</script>&\"'";
    std::string quoted = hostile;
    // In an SQL string a quote is written twice; the name holds just one single quote, so one
    // replacement is enough.
    quoted.replace(quoted.find('\''), 1, "''");
    sql("UPDATE accounts SET name = '" + quoted + "' WHERE name = 'Late Owl'");

    // The first look at a day starts its par's search: the page says so and reloads itself.
    const serverkit::Response first = post(front->userPort(), "/daily", "", "GET");
    EXPECT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("<meta http-equiv=\"refresh\""), std::string::npos);
    EXPECT_EQ(first.body.find("Par <strong>"), std::string::npos);
    serverkit::Response page;
    // Asks up to 600 times with 50 ms between, some 30 seconds, and stops at the first page that
    // has the par. That page is the one checked below.
    for (int i = 0; i < 600 && page.body.find("Par <strong>") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page = post(front->userPort(), "/daily", "", "GET");
    }
    ASSERT_EQ(page.status, 200);
    // The same search run here gives the number the page must show, because this budget is bound
    // by playouts and not by time.
    const auto par = server::DailyPar::search(day, kTestPar);
    ASSERT_TRUE(par);
    EXPECT_NE(page.body.find("Par <strong>" + server::groupedNumber(par->score) + "</strong>"),
              std::string::npos)
        << page.body;
    // With the par in, there is nothing left to wait for, so the page must stop reloading itself.
    EXPECT_EQ(page.body.find("http-equiv=\"refresh\""), std::string::npos);
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos);
    // The expected row uses the server's own escaping; the check above against fixed text keeps an
    // error there from hiding itself.
    const std::string row1 = "<tr><td class=\"rank\">1</td><td class=\"name\">" +
                             server::htmlEscape(hostile) + "</td><td class=\"score\">" +
                             server::groupedNumber(best.score) + "</td></tr>";
    const std::string row2 =
        "<tr><td class=\"rank\">2</td><td class=\"name\">Early Bird</td><td class=\"score\">" +
        server::groupedNumber(next.score) + "</td></tr>";
    // From here on this name hides the fixture's today(); the day was taken at the top of the
    // test.
    const size_t today = page.body.find("<section id=\"today\">");
    const size_t yesterday = page.body.find("<section id=\"yesterday\">");
    ASSERT_NE(today, std::string::npos);
    ASSERT_NE(yesterday, std::string::npos);
    // A row that is missing gives npos, the largest value, which this line alone would let pass.
    // The next two lines catch it, since each row must also come before something that follows.
    EXPECT_LT(today, page.body.find(row1));
    EXPECT_LT(page.body.find(row1), page.body.find(row2));
    EXPECT_LT(page.body.find(row2), yesterday);
    EXPECT_NE(page.body.find("2 players entered."), std::string::npos);
    // The search starts at yesterday's section, so a row of today's table can't satisfy it.
    EXPECT_NE(
        page.body.find("<tr><td class=\"rank\">1</td><td class=\"name\">Early Bird</td><td class=\"score\">" +
                           server::groupedNumber(before.score) + "</td></tr>",
                       yesterday),
        std::string::npos);
    EXPECT_NE(page.body.find("Today, " + daily::dayName(day)), std::string::npos);
    EXPECT_NE(page.body.find("Yesterday, " + daily::dayName(day - 1)), std::string::npos);
    // Only GET and POST on the path; the page is the user port's alone.
    EXPECT_EQ(post(front->userPort(), "/daily", "", "PUT").status, 405);
    EXPECT_EQ(post(front->adPort(), "/daily", "", "GET").status, 404);
}

TEST(DailyPage, EscapesEveryCharacterThatEndsTextOrAnAttribute) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The last case is text that already looks escaped: its ampersand is escaped again, so the
    // reader sees the name exactly as it was written.
    for (const Case& c :
         {Case{"plain Name-1_.", "plain Name-1_."}, Case{"<>", "&lt;&gt;"}, Case{"a&b", "a&amp;b"},
          Case{"\"x\"", "&quot;x&quot;"}, Case{"it's", "it&#39;s"}, Case{"&amp;", "&amp;amp;"}}) {
        EXPECT_EQ(server::htmlEscape(c.text), c.escaped);
    }
    // Commas go in from the right after every three digits, and the minus sign is no digit: -4500
    // becomes -4,500, while 999 has none.
    for (const auto& [n, text] : std::vector<std::pair<long long, const char*>>{{0, "0"},
                                                                                {999, "999"},
                                                                                {1000, "1,000"},
                                                                                {6920, "6,920"},
                                                                                {1234567, "1,234,567"},
                                                                                {-4500, "-4,500"}}) {
        EXPECT_EQ(server::groupedNumber(n), text);
    }
}

TEST(DailyNames, OnlyNamesEveryScreenCanShowAreTaken) {
    // The shortest name has three characters and the longest sixteen; spaces are fine singly and
    // between other characters.
    for (const char* name : {"Abe", "Abe Lincoln", "a-b_c.d", "0123456789abcdef", "A B C D"}) {
        EXPECT_TRUE(server::isPlayerName(name)) << name;
    }
    // These are std::string and not char pointers for the sake of the name with a zero byte: its
    // length of 4 is given, as it would otherwise end after "Ab" and be refused only for being
    // short.
    for (const std::string& name : std::vector<std::string>{
             "", "Ab", std::string(17, 'a'), " Abe", "Abe ", "A  B", "Abe\n", "A\tB", std::string("Ab\0e", 4),
             "Abe!", "<Abe>", "Ab&e", "Zo\xC3\xAB", "Abe\x7F"}) {
        EXPECT_FALSE(server::isPlayerName(name)) << name;
    }
    EXPECT_TRUE(server::isAccountID("0123456789abcdef0123456789abcdef"));
    // An id is exactly 32 digits of lower-case hex: the cases are empty, in capitals, one short,
    // one too long, and with a g in it.
    for (const char* id : {"", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcde",
                           "0123456789abcdef0123456789abcdef0", "0123456789abcdeg0123456789abcdef"}) {
        EXPECT_FALSE(server::isAccountID(id)) << id;
    }
}

TEST(DailyParSearch, TheParIsTheScoreOfALineThatReplaysAndTheSameOnEveryRun) {
    const std::int64_t day = daily::dayNumber(2027, 1, 3);
    // Two separate searches with the same budget, each from scratch, have to agree on the score
    // and on the very line of taps.
    const auto first = server::DailyPar::search(day, kTestPar);
    const auto second = server::DailyPar::search(day, kTestPar);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->score, second->score);
    EXPECT_EQ(first->taps, second->taps);
    // The strongest player does at least as well as the plain ones on the same board.
    for (const char* strength : {"hint", "greedy", "lookahead"}) {
        EXPECT_GE(first->score, dailykit::play(static_cast<int>(day), strength).score) << strength;
    }
    EXPECT_EQ(server::DailyPar::strength(), "nmcs3");
    // A search told to stop gives no par.
    std::atomic<bool> stop{true};
    // The flag is set before the search begins, so it must give up and return nothing, not even a
    // par found so far.
    EXPECT_FALSE(server::DailyPar::search(day, kTestPar, &stop));
    // The cache answers the same once found, and keeps finding new days.
    server::DailyPar cache(kTestPar);
    // Asking does not wait for a result, so the first call finds nothing. It has to come before
    // wait(), which returns only once the day's par is there.
    EXPECT_FALSE(cache.find(day));
    EXPECT_EQ(cache.wait(day).score, first->score);
    EXPECT_EQ(cache.find(day)->score, first->score);
    // Waiting for a day that was not asked for before has to start its search too, or the call
    // would not return.
    EXPECT_EQ(cache.wait(day + 1).day, day + 1);
}

// Runs each DailyOn test once for every back end in the list.
INSTANTIATE_TEST_SUITE_P(Backends, DailyOn, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The back end's name becomes the end of the test's name, so a
                             // failure shows where it happened. GoogleTest accepts only letters,
                             // digits and underscores there.
                             return std::string(info.param);
                         });

}  // namespace
