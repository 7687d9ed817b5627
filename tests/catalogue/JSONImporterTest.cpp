/*
 * Feeds small JSON texts to the importer and checks the records, the split between placed and
 * "Everywhere" stories, and the errors. Texts come from the catalogue fixture where complete
 * stories are needed, and are written out where a member is missing, odd or of the wrong type. Ids
 * reduces a result to its story ids, so one comparison covers both which stories came back and in
 * what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/JSONImporter.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

using test::Catalogue;
using test::StoryJson;

// Keeps the order of the stories and any repeated ids, so a comparison also catches wrong order
// and duplicates.
std::vector<std::string> Ids(const std::vector<StoriesList::StoryPtr>& stories) {
    std::vector<std::string> ids;
    for (const auto& s : stories) {
        ids.push_back(s->StoryId);
    }
    return ids;
}

TEST(JSONImporter, EmptyArrayGivesNoStoriesEverywhere) {
    EXPECT_TRUE(JSONImporter::ImportStoriesList("[]").empty());
    EXPECT_TRUE(JSONImporter::ImportStoriesWithLocation("[]").empty());
    // The spaces show that blanks around and inside the brackets do not matter.
    EXPECT_TRUE(JSONImporter::ImportStoriesWithoutLocation(" [ ] ").empty());
}

TEST(JSONImporter, FillsEveryMemberByName) {
    const auto stories =
        JSONImporter::ImportStoriesList(Catalogue({StoryJson("LIS01", "38.6916", "-9.2160")}));
    ASSERT_EQ(stories.size(), 1u);
    const auto& s = *stories[0];
    EXPECT_EQ(s.StoryId, "LIS01");
    EXPECT_EQ(s.Latitude, "38.6916");
    EXPECT_EQ(s.Longitude, "-9.2160");
    EXPECT_EQ(s.City, "Lisbon");
    EXPECT_EQ(s.StoryName.at("fr"), "Name LIS01 fr");
    EXPECT_EQ(s.CharacterName.at("it"), "Character LIS01 it");
    EXPECT_EQ(s.Description.at("pt"), "About LIS01 pt");
    // Exactly five languages: an extra entry would slip past the lookups above.
    EXPECT_EQ(s.StoryName.size(), 5u);
}

TEST(JSONImporter, MissingMembersKeepCreationValuesAndExtraKeysAreIgnored) {
    const auto stories =
        JSONImporter::ImportStoriesList(R"([{"StoryId":"A","Extra":{"deep":[1,2]},"Rating":5}])");
    ASSERT_EQ(stories.size(), 1u);
    EXPECT_EQ(stories[0]->StoryId, "A");
    EXPECT_TRUE(stories[0]->Latitude.empty());
    EXPECT_TRUE(stories[0]->City.empty());
    EXPECT_TRUE(stories[0]->StoryName.empty());
    // A story begins disabled and with a distance of -1, and an import that says nothing about
    // them leaves it so.
    EXPECT_TRUE(stories[0]->isDisabled);
    EXPECT_EQ(stories[0]->distance, -1.0f);
}

TEST(JSONImporter, RunTimeMembersFromTheCatalogueAreOverwritten) {
    // The text asks for false and 3, the opposite of the creation values, so a member that was
    // read from it would show.
    const auto stories =
        JSONImporter::ImportStoriesList(R"([{"StoryId":"A","isDisabled":false,"distance":3}])");
    ASSERT_EQ(stories.size(), 1u);
    EXPECT_TRUE(stories[0]->isDisabled);
    EXPECT_EQ(stories[0]->distance, -1.0f);
}

TEST(JSONImporter, SplitsByExactEverywhereKeepingOrder) {
    // Only the exact spelling counts. Stories 3, 5 and 7 differ in case or by a trailing space and
    // story 4 has no city, so all four stay with the placed ones.
    const std::string json = R"([
        {"StoryId":"1","City":"Lisbon"},
        {"StoryId":"2","City":"Everywhere"},
        {"StoryId":"3","City":"everywhere"},
        {"StoryId":"4"},
        {"StoryId":"5","City":"Everywhere "},
        {"StoryId":"6","City":"Everywhere"},
        {"StoryId":"7","City":"EVERYWHERE"}])";
    EXPECT_EQ(Ids(JSONImporter::ImportStoriesList(json)),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Ids(JSONImporter::ImportStoriesWithLocation(json)),
              (std::vector<std::string>{"1", "3", "4", "5", "7"}));
    EXPECT_EQ(Ids(JSONImporter::ImportStoriesWithoutLocation(json)),
              (std::vector<std::string>{"2", "6"}));
}

// An id is the catalogue's: a story that repeats the id of a story in the other half is
// refused whether the halves are imported together or one at a time.
TEST(JSONImporter, KeptStoriesRefuseAnIdRepeatedAcrossTheHalves) {
    // Each id occurs once in either half, in opposite order: A is placed first, B is "Everywhere"
    // first. The earlier story wins, so the refused ones are the second and the fourth.
    const std::string json =
        Catalogue({StoryJson("A", "1", "2"), StoryJson("A", "", "", "Everywhere"),
                   StoryJson("B", "", "", "Everywhere"), StoryJson("B", "1", "2")});
    const std::vector<std::string> repeats = {"A: \"StoryId\" is used by an earlier story",
                                              "B: \"StoryId\" is used by an earlier story"};
    // Flattens each problem to "entry: what", so whole lists can be compared and a failure prints
    // readable text.
    const auto lines = [](const std::vector<StoryRule::Problem>& problems) {
        std::vector<std::string> out;
        for (const auto& p : problems) {
            out.push_back(p.entry + ": " + p.what);
        }
        return out;
    };

    std::vector<StoryRule::Problem> placed;
    std::vector<StoryRule::Problem> everywhere;
    EXPECT_EQ(Ids(JSONImporter::ImportKeptStories(json, placed, {}, &everywhere)),
              (std::vector<std::string>{"A", "B"}));
    // A problem is filed under the half of the refused story, not of the one that used the id
    // first: the second B is placed, so it is listed here.
    EXPECT_EQ(lines(placed), std::vector<std::string>{repeats[1]});
    EXPECT_EQ(lines(everywhere), std::vector<std::string>{repeats[0]});

    // Now one half per call: false returns the placed stories, true the "Everywhere" ones. The
    // second B is still refused in the placed half although the B it repeats is not among the
    // stories returned.
    std::vector<StoryRule::Problem> onlyPlaced;
    std::vector<StoryRule::Problem> onlyEverywhere;
    EXPECT_EQ(Ids(JSONImporter::ImportKeptStories(json, onlyPlaced, false)),
              std::vector<std::string>{"A"});
    EXPECT_EQ(Ids(JSONImporter::ImportKeptStories(json, onlyEverywhere, true)),
              std::vector<std::string>{"B"});
    EXPECT_EQ(lines(onlyPlaced), lines(placed));
    EXPECT_EQ(lines(onlyEverywhere), lines(everywhere));
}

TEST(JSONImporter, EachImportMakesNewRecords) {
    const std::string json = Catalogue({StoryJson("A", "1", "2")});
    const auto first = JSONImporter::ImportStoriesList(json);
    const auto second = JSONImporter::ImportStoriesList(json);
    // Compares addresses: equal text must not lead to shared records, so changing a story of one
    // import leaves the other alone.
    EXPECT_NE(first[0].get(), second[0].get());
}

// Text that is not an array of story objects fails with a message saying where.
TEST(JSONImporter, MalformedCataloguesFailNamingTheProblem) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Kept in a named string because the table below stores only its pointer. At 50000 levels it
    // is far past the bound of 64 and has to end in an error message, not in exhausted stack.
    const std::string deep =
        "[{\"StoryId\":\"A\",\"x\":" + std::string(50000, '[') + std::string(50000, ']') + "}]";
    // Each message is a fragment searched for in the full text. Entries are counted from 1, so the
    // 7 after one good story is entry 2, and the story's id follows in brackets where it has been
    // read.
    const Case cases[] = {
        {deep.c_str(), "JSON in story catalogue is nested deeper than 64 levels"},
        {"[{\"StoryId\":\"A\",\"distance\":1e400}]",
         "JSON in story catalogue holds a number out of range"},
        {"", "story catalogue"},
        {"[{\"StoryId\":\"A\"", "story catalogue"},
        {"{\"StoryId\":\"A\"}", "not a JSON array"},
        {"[{\"StoryId\":\"A\"}, 7]", "entry 2 is not a JSON object"},
        {"[{\"StoryId\":\"A\",\"Latitude\":38.7}]", "entry 1 (A): \"Latitude\" must be a string"},
        {"[{\"StoryId\":\"B\",\"StoryName\":\"Tower\"}]",
         "entry 1 (B): \"StoryName\" must be an object"},
        {"[{\"StoryId\":\"C\",\"Description\":{\"en\":1}}]",
         "(C): \"Description\" \"en\" must be a string"},
    };
    for (const auto& c : cases) {
        // All three imports share one signature and must refuse a text alike, whichever half they
        // return.
        for (auto import :
             {&JSONImporter::ImportStoriesList, &JSONImporter::ImportStoriesWithLocation,
              &JSONImporter::ImportStoriesWithoutLocation}) {
            try {
                import(c.json);
                // Reached only if nothing was thrown; it records the failure and lets the
                // remaining cases run.
                ADD_FAILURE() << "no failure for " << c.json;
            } catch (const PlatformError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                    << c.json << " -> " << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace wf
