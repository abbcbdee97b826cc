// The /daily page of a running quarvel-server in headless Chromium (daily-page.js): what a visitor reads
// is today's table in rank order with every name as plain text, yesterday's, and the day's par, which the
// page waits for by reloading itself, without a single script.

#include <ctime>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClusterKit.h"
#include "DailyKit.h"
#include "DailyPage.h"
#include "ServerKit.h"
#include "support/Dependency.h"

namespace {

// Runs `words` with its standard output into `out`; its exit status.
int runProgram(std::vector<std::string> words, const std::string& out) {
    return serverkit::waitFor(clusterkit::spawnProgram(std::move(words), out, clusterkit::Lookup::OnPath));
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        out.push_back(field);
    }
    return out;
}

TEST(DailyPageInChromium, AVisitorReadsBothTablesTheParAndTheNamesAsTheyAre) {
    const std::string dir = serverkit::scratch("daily-page");
    const std::string db = dir + "/server.db";
    const int day = dailykit::dayOf(static_cast<std::int64_t>(std::time(nullptr)));
    struct Entry {
        int day;
        const char* strength;
        const char* name;
    };
    // Entered in this order; the hostile name is written into the database afterwards, as no client could.
    const Entry entries[] = {{day, "hint", "Early Bird"},
                             {day, "lookahead", "Stand In"},
                             {day, "greedy", "Mid Table"},
                             {day - 1, "greedy", "Night Owl"}};
    const std::string hostile = "<b>Bold</b> & \"Co\" 'x'";
    std::string quoted = hostile;
    quoted.replace(quoted.find('\''), 1, "''");
    quoted.replace(quoted.rfind('\''), 1, "''");
    std::vector<std::vector<std::string>> today;
    std::string log;
    std::string output;
    int status = 0;
    {
        serverkit::RunningServer server(dir, db);
        std::vector<std::pair<int, std::string>> scores;
        std::vector<std::pair<int, std::string>> before;
        for (const Entry& e : entries) {
            const dailykit::Game game = dailykit::play(e.day, e.strength);
            const std::string id = dailykit::createAccount(server.user);
            ASSERT_EQ(serverkit::post(server.user, "/daily",
                                      dailykit::submit(id, e.day, e.name, game.score, game.taps))
                          .status,
                      200);
            (e.day == day ? scores : before).push_back({game.score, e.name});
        }
        serverkit::sql(db, "UPDATE accounts SET name = '" + quoted + "' WHERE name = 'Stand In'");
        std::stable_sort(scores.begin(), scores.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < scores.size(); ++i) {
            const std::string name = scores[i].second == "Stand In" ? hostile : scores[i].second;
            today.push_back({std::to_string(i + 1), name, server::groupedNumber(scores[i].first)});
        }
        output = dir + "/chromium.txt";
        status = runProgram({"bash", std::string(QUARVEL_SOURCE_DIR) + "/tests/server/daily-page.sh",
                             QUARVEL_SOURCE_DIR, std::string(QUARVEL_BINARY_DIR) + "/server-npm",
                             "http://127.0.0.1:" + std::to_string(server.user) + "/daily", dir + "/profile",
                             dir + "/daily.png"},
                            output);
        log = server.log();
    }
    const std::string said = serverkit::readAll(output);
    if (status == dependency::SKIPPED) {
        QUARVEL_SKIP_WITHOUT("the page's test in Chromium: " + said);
    }
    ASSERT_EQ(status, 0) << said;
    std::map<std::string, std::string> facts;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f = fields(line);
        if (f.size() >= 2 && f[0] == "row") {
            rows[f[1]].emplace_back(f.begin() + 2, f.end());
        } else if (f.size() >= 3 && f[0] == "entries") {
            facts["entries " + f[1]] = f[2];
        } else if (f.size() >= 2) {
            facts[f[0]] = f[1];
        }
    }
    EXPECT_EQ(facts["status"], "200");
    EXPECT_NE(facts["csp"].find("default-src 'none'"), std::string::npos) << facts["csp"];
    EXPECT_EQ(facts["title"], "Quarvel daily board, " + daily::dayName(day));
    // The first visit of the day started the par's search; the page came back by itself until it was in.
    EXPECT_GE(std::stoi(facts["reloads"]), 1);
    EXPECT_EQ(facts["scripts"], "0");
    EXPECT_EQ(facts["bold"], "0") << "a name was read as markup";
    EXPECT_EQ(rows["today"], today);
    EXPECT_EQ(facts["entries today"], "3 players entered.");
    ASSERT_EQ(rows["yesterday"].size(), 1u);
    EXPECT_EQ(rows["yesterday"][0][1], "Night Owl");
    EXPECT_EQ(facts["entries yesterday"], "1 player entered.");
    // The par the page shows is the one the server found and logged, and it beats plain greedy play.
    const std::string par = facts["par"];
    ASSERT_TRUE(std::regex_match(par, std::regex("[1-9][0-9]{0,2}(,[0-9]{3})*"))) << said;
    const int parScore = std::stoi(std::regex_replace(par, std::regex(","), ""));
    EXPECT_NE(log.find("daily par of " + daily::dayName(day) + ": " + std::to_string(parScore) + " in "),
              std::string::npos)
        << log;
    EXPECT_GE(parScore, dailykit::play(day, "greedy").score);
    std::printf("the page in Chromium: par %s after %s reloads; screenshot %s\n", par.c_str(),
                facts["reloads"].c_str(), facts["screenshot"].c_str());
}

}  // namespace
