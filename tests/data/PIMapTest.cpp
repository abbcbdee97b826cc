/*
 * Shows that putting into a PIMap appends typed entries and replaces nothing. A lookup stops at
 * the first entry with the key and reads that entry's slot of the requested type, which gives 0,
 * 0.0 or an empty string when the entry was put as another type.
 */
#include "data/PIMap.h"

#include <gtest/gtest.h>

#include <string>

TEST(PIMap, APutOfAKeyAlreadyThereIsShadowedByTheFirst) {
    PIMap map(7);
    map.put("n", 1);
    map.put("n", 2);
    map.put("f", 1.5f);
    map.put("f", -2.0f);
    map.put("s", "first");
    map.put("s", std::string("second"));
    map.put("c", std::string("first"));
    map.put("c", "second");
    EXPECT_EQ(map.getInt("n"), 1);
    EXPECT_EQ(map.getFloat("f"), 1.5f);
    EXPECT_EQ(map.getString("s"), "first");
    EXPECT_EQ(map.getString("c"), "first");
    // Four keys put twice give eight entries in the order of the puts, so index 1 is the second
    // "n".
    ASSERT_EQ(map.getEntries().size(), 8u) << "nothing is replaced";
    EXPECT_EQ(map.getEntries()[1]->intValue, 2);
    EXPECT_EQ(map.getId(), 7);
    EXPECT_EQ(PIMap().getId(), 0);
}

TEST(PIMap, TheFirstEntryDecidesEvenWhenItsSlotIsOfAnotherType) {
    PIMap map;
    map.put("a", 5);
    map.put("a", "text");
    map.put("a", 2.5f);
    EXPECT_EQ(map.getInt("a"), 5);
    EXPECT_EQ(map.getString("a"), "") << "the first entry was put as an int";
    EXPECT_EQ(map.getFloat("a"), 0.0f);

    map.put("z", static_cast<const char*>(nullptr));
    EXPECT_EQ(map.getString("z"), "");
    EXPECT_EQ(map.getInt("z"), 0);
}

TEST(PIMap, KeysMatchByExactBytes) {
    PIMap map;
    map.put("Name", "upper");
    // The explicit length 3 keeps the zero byte inside the key. Without it the key would end after
    // "a", and the lookup of "a" below would find 9.
    map.put(std::string("a\0b", 3), 9);
    map.put("", 4);
    struct Case {
        std::string key;
        int intValue;
        std::string text;
    };
    const Case cases[] = {
        {"Name", 0, "upper"}, {"name", 0, ""},  {"NAME", 0, ""},
        {"Nam", 0, ""},       {"Name ", 0, ""}, {std::string("a\0b", 3), 9, ""},
        {"a", 0, ""},         {"", 4, ""},      {"missing", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(map.getInt(c.key), c.intValue);
        EXPECT_EQ(map.getFloat(c.key), 0.0f);
        EXPECT_EQ(map.getString(c.key), c.text);
    }
}
