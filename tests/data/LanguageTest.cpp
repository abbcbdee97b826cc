/*
 * Checks how a language code picks the folder put in front of a resource path, and how the
 * finished path is handed out as a C string. The current language is static state, so the fixture
 * saves it before each test and puts it back afterwards.
 */
#include "data/Language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Language::language; }
    void TearDown() override { Language::setLanguage(saved_); }

    std::string saved_;
};

}  // namespace

TEST_F(LanguageTest, FolderOfEachCode) {
    struct Case {
        const char* code;
        const char* head;
    };
    for (const Case c : {Case{"cn", "cn/"},
                         {"CN", "cn/"},
                         {"en", "en/"},
                         {"EN", "en/"},
                         {"ru", "ru/"},
                         {"RU", "ru/"},
                         {"Ru", "base/"},
                         {"base", "base/"},
                         {"de", "base/"},
                         {"", "base/"}}) {
        Language::setLanguage(c.code);
        EXPECT_EQ(Language::getLanguageHead("x.opd"), c.head) << c.code;
    }
}

TEST_F(LanguageTest, EachResHandsOutTheSameCharactersWithTheNewPath) {
    Language::setLanguage("en");
    const char* first = Language::RES("a.opd");
    EXPECT_STREQ(first, "en/a.opd");
    // The first pointer is kept on purpose: it now shows the second path, so a caller that still
    // needs an earlier result has to copy it before calling again.
    const char* second = Language::RES("sprites/menu/data.ofd");
    EXPECT_STREQ(first, "en/sprites/menu/data.ofd");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Language::fullPath, "en/sprites/menu/data.ofd");
}
