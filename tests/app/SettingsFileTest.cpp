#include <gtest/gtest.h>

#include "app/LanguageCode.h"
#include "app/SettingsFile.h"
#include "tests/app/SettingsFixture.h"

namespace wf {
namespace {

using test::SettingsFixture;

TEST(LanguageCode, OnlyTheFiveLowerCaseCodesAreKnown) {
    const struct {
        const char* text;
        int index;
    } cases[] = {{"en", 0},  {"pt", 1},   {"es", 2},  {"fr", 3}, {"it", 4},  {"EN", -1},
                 {"En", -1}, {"en ", -1}, {"de", -1}, {"", -1},  {"eng", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageIndex(c.text), c.index) << c.text;
        EXPECT_EQ(IsLanguageCode(c.text), c.index >= 0) << c.text;
    }
    EXPECT_EQ(LanguageAt(3), "fr");
    EXPECT_EQ(LanguageAt(-1), "");
    EXPECT_EQ(LanguageAt(5), "");
}

TEST(SettingsFileObjects, WrittenCompactWithMembersInTheirFixedOrder) {
    EXPECT_EQ(ToCompactText(SettingsFile::FirstRunObject(0, "pt", 1)),
              R"({"WatchedTutorial":0,"Language":"pt","SelectedLanguage":1})");
    EXPECT_EQ(ToCompactText(SettingsFile::LanguageOnlyObject("fr")), R"({"Language":"fr"})");
}

class SettingsFileTest : public SettingsFixture {
  protected:
    bool Load() { return SettingsFile::Load(files_, SettingsPath(), log(), text, object); }
    std::string text = "before";
    Json object = Json::object();
};

TEST_F(SettingsFileTest, PathIsInTheCacheFolder) {
    EXPECT_EQ(SettingsFile::PathIn(files_), temp_.Path() + "/cache/cachedinfo.json");
}

TEST_F(SettingsFileTest, AbsentFileLeavesTheCallersStateAlone) {
    EXPECT_FALSE(Load());
    EXPECT_EQ(text, "before");
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(SettingsFileTest, ReadsAnObjectWhateverItsMemberOrder) {
    WriteSettings(R"({ "SelectedLanguage": 1, "Language": "it", "WatchedTutorial": 0 })");
    ASSERT_TRUE(Load());
    EXPECT_EQ(ReadText(object, "Language"), "it");
    EXPECT_EQ(ReadInt(object, "SelectedLanguage"), 1);
    EXPECT_EQ(text, ReadSettings());
}

TEST_F(SettingsFileTest, BrokenFileIsMovedAsideWithAnErrorNamingIt) {
    for (const std::string broken : {"{\"Language\":", "[\"en\"]", "\"en\"", "", "\xff\xfe"}) {
        log().Clear();
        WriteSettings(broken);
        EXPECT_FALSE(Load()) << broken;
        EXPECT_FALSE(SettingsExist()) << broken;
        ASSERT_TRUE(files_.Exists(BrokenPath())) << broken;
        EXPECT_EQ(files_.ReadText(BrokenPath()), broken) << "the broken text is kept as it was";
        const auto errors = log().Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << broken;
        EXPECT_NE(errors[0].find(SettingsPath()), std::string::npos) << errors[0];
        EXPECT_EQ(text, "before");
        // Once moved aside, the next read is an ordinary absent file.
        EXPECT_FALSE(Load());
        EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    }
}

TEST_F(SettingsFileTest, SaveReplacesTheWholeFileWithoutLeavingTemporaries) {
    WriteSettings(R"({"WatchedTutorial":1,"Language":"en","SelectedLanguage":1,"Extra":true})");
    SettingsFile::Save(files_, SettingsPath(), SettingsFile::LanguageOnlyObject("es"));
    EXPECT_EQ(ReadSettings(), R"({"Language":"es"})");
    EXPECT_EQ(files_.List(files_.CachePath()), std::vector<std::string>{"cachedinfo.json"});
}

}  // namespace
}  // namespace wf
