// The player's name on the daily board: the game takes only names the server takes and every screen can
// show, stores them with the account, and a stored name of another shape is asked for again.
#include <gtest/gtest.h>

#include <string>

#include "data/RecordKit.h"
#include "data/UserDB.h"

namespace {

TEST(PlayerName, OnlyThreeToSixteenSafeCharactersWithSpacesBetweenWordsAreAName) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"Ada", true},
        {"ada lovelace", true},
        {"A-b_c.d 0123456", true},
        {"x.y", true},
        {"0123456789abcdef", true},    // 16
        {"0123456789abcdefg", false},  // 17
        {"Al", false},
        {"", false},
        {" Ada", false},
        {"Ada ", false},
        {"Ada  Byron", false},
        {"   ", false},
        {"Ada\tB", false},
        {"Ada\nB", false},
        {std::string("Ad\0a", 4), false},
        {"Ada\x7f", false},
        {"Zoë", false},
        {"<b>x</b>", false},
        {"a'b", false},
        {"a\"b", false},
        {"a/b", false},
        {"a;b", false},
        {"a&b", false},
        {"%s%n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDB::isPlayerName(c.name), c.ok) << "'" << c.name << "'";
    }
}

class StoredName : public recordkit::RecordTest {};

TEST_F(StoredName, ANameIsSavedWithTheAccountAndOneTheBoardCouldNotShowIsDroppedAtLoad) {
    UserDB::loadRMS();
    UserDB::saveUserName("Ada Lovelace");
    recordkit::launchState();
    UserDB::loadRMS();
    EXPECT_EQ(UserDB::getUserName(), "Ada Lovelace");

    recordkit::storeBytes(
        "user_db", recordkit::Writer().i(0).s(recordkit::kAccount).s("<script>").b(true).b(true).bytes());
    recordkit::launchState();
    UserDB::loadRMS();
    EXPECT_EQ(UserDB::getUserName(), "");
    EXPECT_EQ(UserDB::getAccountID(), recordkit::kAccount);
}

}  // namespace
