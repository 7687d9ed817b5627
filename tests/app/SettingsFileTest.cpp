/*
 * Checks the language codes and how the settings file is read, written and moved aside when it is
 * broken. The code and object tests need no scene; the others call SettingsFile::Load and Save
 * with the fixture's file system and log. A successful Load fills the caller's text and object,
 * while a failed one leaves the text as it was. A file that cannot be used is renamed with one
 * error, so the next Load finds no file at all.
 */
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
        // -1 marks a text that is no known code. Both functions are checked against the same
        // table, so they cannot come to disagree on these texts.
        int index;
    } cases[] = {{"en", 0},  {"pt", 1},   {"es", 2},  {"fr", 3}, {"it", 4},  {"EN", -1},
                 {"En", -1}, {"en ", -1}, {"de", -1}, {"", -1},  {"eng", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageIndex(c.text), c.index) << c.text;
        EXPECT_EQ(IsLanguageCode(c.text), c.index >= 0) << c.text;
    }
    EXPECT_EQ(LanguageAt(3), "fr");
    // The valid indices are 0 to 4; one step outside either end gives an empty text.
    EXPECT_EQ(LanguageAt(-1), "");
    EXPECT_EQ(LanguageAt(5), "");
}

TEST(LanguageCode, ThePhonesFirstLanguageThatTheAppSpeaks) {
    // Tags are tried in the phone's order, in either case and with "-" or "_" before the region.
    // An overlong tag is passed over even if it begins with a known code: "fr-" with 40 more
    // letters yields to "it".
    const struct {
        std::vector<std::string> tags;
        const char* code;
    } cases[] = {
        {{}, ""},
        {{"fr-FR", "en-US"}, "fr"},
        {{"de-DE", "pt-BR", "en"}, "pt"},  // the first the app speaks, not the first
        {{"IT"}, "it"},
        {{"es_419"}, "es"},
        {{"de", "ja"}, ""},
        {{"", "eng", "en"}, "en"},  // "eng" is no two-letter code
        {{"fr-" + std::string(40, 'x'), "it"}, "it"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhoneLanguage(c.tags), c.code) << (c.tags.empty() ? "(none)" : c.tags.front());
    }
}

TEST(SettingsFileObjects, WrittenCompactWithMembersInTheirFixedOrder) {
    EXPECT_EQ(ToCompactText(SettingsFile::FirstRunObject(0, "pt", 1)),
              R"({"WatchedTutorial":0,"Language":"pt","SelectedLanguage":1})");
    EXPECT_EQ(ToCompactText(SettingsFile::LanguageOnlyObject("fr")), R"({"Language":"fr"})");
}

class SettingsFileTest : public SettingsFixture {
  protected:
    // Hands in the same text and object each time, so a test can see what a failed load did to
    // them.
    bool Load() { return SettingsFile::Load(files_, SettingsPath(), log(), text, object); }
    std::string text = "before";
    Json object = Json::object();
};

TEST_F(SettingsFileTest, PathIsInTheCacheFolder) {
    // The fixture spells this path out by itself; this check ties its helpers to the path the app
    // uses.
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
    // The text is the file as it stands, with its spaces and member order, not a rewritten form.
    EXPECT_EQ(text, ReadSettings());
}

// Every broken file is kept, each under its own number: none overwrites an earlier one.
TEST_F(SettingsFileTest, BrokenFileIsMovedAsideWithAnErrorNamingIt) {
    // About 60,000 bytes, which is below the limit of 65536, so the depth is the reason for
    // refusal and not the size.
    const std::string deep =
        "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + ",\"Language\":\"fr\"}";
    // Each entry pairs with the reason at the same index in why, so the two arrays change
    // together. The number 1e400 is valid JSON but too large for a double. The last text is well
    // formed and merely too long, as its padding alone fills the limit.
    const std::string broken[] = {
        "{\"Language\":",
        "[\"en\"]",
        "\"en\"",
        "",
        "\xff\xfe",
        deep,
        R"({"WatchedTutorial":1e400,"Language":"fr","SelectedLanguage":1})",
        "{\"Language\":\"fr\",\"pad\":\"" + std::string(SettingsFile::kMaxBytes, ' ') + "\"}"};
    const std::string why[] = {"JSON parse error",    "is not an object",   "is not an object",
                               "JSON parse error",    "JSON parse error",   "nested deeper than 64",
                               "number out of range", "more than the 65536"};
    for (size_t i = 0; i < std::size(broken); ++i) {
        SCOPED_TRACE(i);
        log().Clear();
        WriteSettings(broken[i]);
        EXPECT_FALSE(Load());
        EXPECT_FALSE(SettingsExist());
        // The first copy has no number and the second is ".2", so the eight texts end at
        // ".broken.8".
        const std::string aside =
            i == 0 ? BrokenPath() : BrokenPath() + "." + std::to_string(i + 1);
        ASSERT_TRUE(files_.Exists(aside));
        EXPECT_EQ(files_.ReadText(aside), broken[i]) << "the broken text is kept as it was";
        const auto errors = log().Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(SettingsPath()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(why[i]), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("moved to \"" + aside + "\""), std::string::npos) << errors[0];
        EXPECT_EQ(text, "before");
        // Once moved aside, the next read is an ordinary absent file.
        EXPECT_FALSE(Load());
        EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    }
}

// A file that breaks on every start cannot fill the folder: the first copies stay, and
// the last place always holds the latest one.
TEST_F(SettingsFileTest, BrokenCopiesAreBounded) {
    // Three files more than there are places. The last place is ".10", so of thirteen files the
    // first nine stay as they are and the tenth copy is overwritten until it holds "broken 13".
    for (int i = 1; i <= FileSystem::kMaxAsideCopies + 3; ++i) {
        WriteSettings("broken " + std::to_string(i));
        EXPECT_FALSE(Load());
    }
    // Each settings file was moved away by its Load, so the folder holds nothing but the copies.
    EXPECT_EQ(files_.List(files_.CachePath()).size(),
              static_cast<size_t>(FileSystem::kMaxAsideCopies));
    EXPECT_EQ(files_.ReadText(BrokenPath()), "broken 1");
    EXPECT_EQ(files_.ReadText(BrokenPath() + ".9"), "broken 9");
    EXPECT_EQ(files_.ReadText(BrokenPath() + ".10"),
              "broken " + std::to_string(FileSystem::kMaxAsideCopies + 3));
}

TEST_F(SettingsFileTest, SaveReplacesTheWholeFileWithoutLeavingTemporaries) {
    // Extra is in the old file to show that Save writes the given object and merges nothing from
    // before.
    WriteSettings(R"({"WatchedTutorial":1,"Language":"en","SelectedLanguage":1,"Extra":true})");
    SettingsFile::Save(files_, SettingsPath(), SettingsFile::LanguageOnlyObject("es"));
    EXPECT_EQ(ReadSettings(), R"({"Language":"es"})");
    EXPECT_EQ(files_.List(files_.CachePath()), std::vector<std::string>{"cachedinfo.json"});
}

}  // namespace
}  // namespace wf
