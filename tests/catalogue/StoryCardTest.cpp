/*
 * Checks what StoryUISpawner::Spawn writes onto a card from one story record. MakeCard builds a
 * card with chosen parts and connects them to the spawner; Spawn then sets texts, overlay and
 * thumbnail and hands the record or its coordinates to the description, directions and open parts.
 * The tests read those parts directly and use the fixture's log and resources to see warnings and
 * picture lookups. Spawn is called repeatedly on one card in several tests, since a card is
 * refilled during its life.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/LoadStoryScene.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StoryUISpawner.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

using test::MakeStory;

// A card with every part, or with a chosen few left out.
struct CardParts {
    // Covers both the story name and the character name. The distance label and the overlay have
    // no switch, because MakeCard adds them to every card.
    bool names = true;
    bool image = true;
    bool description = true;
    bool directions = true;
    bool open = true;
};

class StoryCardTest : public test::CatalogueFixture {
  protected:
    // A part that is switched off is never assigned, so its reference in the spawner stays unset
    // and Spawn has to cope with that.
    StoryUISpawner& MakeCard(CardParts parts = {}) {
        SceneObject& card = MakeObject("Card");
        auto& s = card.AddComponent<StoryUISpawner>();
        auto label = [&](SceneObject& parent, const char* name) -> TextLabel& {
            return parent.AddChild(name).AddComponent<TextLabel>();
        };
        if (parts.names) {
            s.storyName = label(card, "StoryName");
            s.characterName = label(card, "CharacterName");
        }
        if (parts.image) {
            s.image = card.AddChild("Thumbnail").AddComponent<ImageWidget>();
        }
        if (parts.description) {
            SceneObject& panel = card.AddChild("Description");
            auto& d = panel.AddComponent<ShowDescription>();
            d.title = label(panel, "Title");
            d.character = label(panel, "Character");
            d.description = label(panel, "Text");
            d.noStory = panel.AddChild("NoStory");
            d.talkButtons = panel.AddChild("TalkButtons");
            // The panel starts in its state for no story, with the notice shown and the buttons
            // hidden, so a test can see whether filling it swaps the two.
            d.talkButtons->Hide();
            s.description = d;
        }
        if (parts.directions) {
            s.directions = card.AddChild("Directions").AddComponent<OpenMaps>();
        }
        if (parts.open) {
            s.storySceneData = card.AddChild("Open").AddComponent<LoadStoryScene>();
        }
        s.disabledPanel = card.AddChild("OutOfReach");
        s.distance = label(card, "Distance");
        return s;
    }
};

TEST(StoryCardText, DistanceInKilometresOrNoGps) {
    // Two decimals, rounded: 0.787 gives 0.79. The nearest float to 12.345 lies just above it and
    // therefore rounds up to 12.35. Any negative value means not measured, so -0.001 must not
    // print as -0.00 km.
    const std::pair<float, const char*> cases[] = {
        {-1.0f, "No GPS"},   {-0.001f, "No GPS"}, {0.0f, "0.00 km"},     {0.3f, "0.30 km"},
        {0.304f, "0.30 km"}, {0.787f, "0.79 km"}, {12.345f, "12.35 km"}, {1520.5f, "1520.50 km"},
    };
    for (const auto& [km, text] : cases) {
        EXPECT_EQ(StoryUISpawner::DistanceText(km), text) << km;
    }
}

TEST_F(StoryCardTest, FillsEveryPartFromTheRecord) {
    SetLanguage("fr");
    // Pictures are looked up under "Thumbnail/" followed by the story id.
    resources_.pictures["Thumbnail/LIS01"] = test::SolidPicture("LIS01");
    auto& card = MakeCard();
    // The second argument is the distance in kilometres and the third tells whether the story is
    // disabled; the card shows these as given and computes neither.
    auto story = MakeStory("LIS01", 0.3f, false);
    card.Spawn(story);

    EXPECT_EQ(card.storyName->text, "Name LIS01 fr");
    EXPECT_EQ(card.characterName->text, "Character LIS01 fr");
    EXPECT_EQ(card.distance->text, "0.30 km");
    EXPECT_FALSE(card.disabledPanel->ShownSelf());
    EXPECT_EQ(card.image->picture, resources_.pictures["Thumbnail/LIS01"]);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Thumbnail/LIS01"));
    // The description panel, the open part and the card itself must all refer to this same record,
    // not to one that merely has equal contents.
    EXPECT_EQ(card.description->story, story);
    EXPECT_EQ(card.description->title->text, "Name LIS01 fr");
    EXPECT_EQ(card.description->character->text, "Character LIS01 fr");
    EXPECT_EQ(card.description->description->text, "About LIS01 fr");
    // MakeCard hid the buttons, so seeing them shown here proves that Spawn also made the panel
    // switch over.
    EXPECT_TRUE(card.description->talkButtons->ShownSelf());
    EXPECT_FALSE(card.description->noStory->ShownSelf());
    // The coordinates are passed on as the record's text, without a trip through float that could
    // alter the digits.
    EXPECT_EQ(card.directions->lat, "45.002");
    EXPECT_EQ(card.directions->lon, "10.003");
    EXPECT_EQ(card.storySceneData->story, story);
    EXPECT_EQ(card.story, story);
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(StoryCardTest, OverlayAndDistanceFollowTheRecordState) {
    auto& card = MakeCard();
    card.Spawn(MakeStory("A", -1.0f, true));
    EXPECT_TRUE(card.disabledPanel->ShownSelf());
    EXPECT_EQ(card.distance->text, "No GPS");
    // Filling the same card again must hide the overlay as well as show it; code that only ever
    // showed it would leave a reachable story covered.
    card.Spawn(MakeStory("A", 0.0f, false));
    EXPECT_FALSE(card.disabledPanel->ShownSelf());
    EXPECT_EQ(card.distance->text, "0.00 km");
}

TEST_F(StoryCardTest, ALaterLanguageChangeShowsOnlyWhenFilledAgain) {
    SetLanguage("pt");
    auto& card = MakeCard();
    auto story = MakeStory("A");
    card.Spawn(story);
    SetLanguage("it");
    // Frames pass to show that the card does not follow the language by itself; the texts change
    // only through the next Spawn.
    StepFrames(3);
    EXPECT_EQ(card.storyName->text, "Name A pt");
    EXPECT_EQ(card.description->description->text, "About A pt");
    card.Spawn(story);
    EXPECT_EQ(card.storyName->text, "Name A it");
}

// Texts missing in the current language fall back to English, then to any text, with one
// warning per story and language however often the card is filled.
TEST_F(StoryCardTest, MissingLanguageFallsBackWithOneWarning) {
    auto story = MakeStory("A");
    // Each text falls back on its own. With "fr" missing, the name takes English although
    // Portuguese exists, the character has only Portuguese and takes that, and the description has
    // nothing and stays blank.
    story->StoryName = {{"en", "Tower"}, {"pt", "Torre"}};
    story->CharacterName = {{"pt", "Marinheiro"}};
    story->Description = {};
    auto& card = MakeCard();

    SetLanguage("fr");
    card.Spawn(story);
    // The second fill in the same language must add no warning, and three lacking texts still
    // count as one.
    card.Spawn(story);
    EXPECT_EQ(card.storyName->text, "Tower");
    EXPECT_EQ(card.characterName->text, "Marinheiro");
    EXPECT_EQ(card.description->description->text, "");
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log().Messages(LogLevel::Warning)[0].find("Story A"), std::string::npos);
    EXPECT_NE(log().Messages(LogLevel::Warning)[0].find("\"fr\""), std::string::npos);

    SetLanguage("");  // never written
    // A different language setting is warned about once more for the same story, which brings the
    // total to two.
    card.Spawn(story);
    EXPECT_EQ(card.storyName->text, "Tower");
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(StoryCardTest, MissingThumbnailLeavesNoPictureAndNoWarning) {
    auto& card = MakeCard();
    // The leftover picture stands for an earlier story on a refilled card. Spawn has to clear it,
    // or the card would show the wrong thumbnail.
    card.image->picture = test::SolidPicture("old");
    card.Spawn(MakeStory("NOPE"));
    EXPECT_EQ(card.image->picture, nullptr);
    // The path is logged even when no picture is found, and a missing thumbnail counts as normal,
    // so there is no warning.
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Thumbnail/NOPE"));
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(StoryCardTest, ABrokenThumbnailCostsOnlyThePicture) {
    // Unlike a missing picture, one that can't be decoded is warned about, but the filling goes on
    // to the texts and directions.
    resources_.broken = {"Thumbnail/BAD"};
    auto& card = MakeCard();
    card.Spawn(MakeStory("BAD", 0.3f, false));
    EXPECT_EQ(card.image->picture, nullptr);
    EXPECT_EQ(log().Messages(LogLevel::Warning),
              std::vector<std::string>{"Picture \"Thumbnail/BAD\" is not a PNG or JPEG picture"});
    EXPECT_EQ(card.description->title->text, "Name BAD en");
    EXPECT_EQ(card.directions->lat, "45.002");
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// An id that would lead the thumbnail path out of the thumbnails loads nothing.
TEST_F(StoryCardTest, UnsafeStoryIdsLoadNoThumbnail) {
    // Covers both kinds of slash, a parent directory and an embedded null character. The length 3
    // is needed because a string built from the literal alone would end at the null.
    const std::vector<std::string> ids = {"../Catalogue/stories", "a/b", "a\\b",
                                          std::string("a\0b", 3), ".."};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        log().Clear();
        // The fixture records each picture asked for, so the list is emptied per id. Finding it
        // empty after Spawn shows that the id was refused before the lookup, not that the lookup
        // failed.
        resources_.pictureRequests.clear();
        auto& card = MakeCard();
        card.Spawn(MakeStory(id));
        EXPECT_TRUE(resources_.pictureRequests.empty());
        EXPECT_EQ(card.image->picture, nullptr);
        EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(card.storyName->text, "Name " + id + " en");  // the rest is filled
    }
    EXPECT_TRUE(StoryUISpawner::IsSafeThumbnailId("LIS01"));
    // Single dots and hyphens inside an id are allowed; a ban on every dot would wrongly refuse
    // this one.
    EXPECT_TRUE(StoryUISpawner::IsSafeThumbnailId("my.story-2"));
}

TEST_F(StoryCardTest, TemplatesWithoutOptionalPartsStillShowTheRest) {
    SetLanguage("es");
    auto& bare =
        MakeCard({.image = false, .description = false, .directions = false, .open = false});
    bare.Spawn(MakeStory("A", 0.3f, false));
    EXPECT_EQ(bare.storyName->text, "Name A es");
    EXPECT_EQ(bare.characterName->text, "Character A es");
    EXPECT_EQ(bare.distance->text, "0.30 km");
    EXPECT_FALSE(bare.disabledPanel->ShownSelf());

    // The reverse case: the name labels are missing while the panel and directions exist, so each
    // part has to be tested for separately.
    auto& nameless = MakeCard({.names = false});
    nameless.Spawn(MakeStory("B", -1.0f, true));
    EXPECT_EQ(nameless.distance->text, "No GPS");
    EXPECT_TRUE(nameless.disabledPanel->ShownSelf());
    EXPECT_EQ(nameless.description->title->text, "Name B es");
    EXPECT_EQ(nameless.directions->lat, "45.002");
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(StoryCardTest, ShowWithoutAStoryWarnsAndChangesNothing) {
    auto& card = MakeCard();
    auto& panel = *card.description;
    // A marker text, so that any write by Show would be noticed.
    panel.title->text = "before";
    panel.Show();
    EXPECT_EQ(log().Messages(LogLevel::Warning), std::vector<std::string>{"No story available"});
    EXPECT_EQ(panel.title->text, "before");
    EXPECT_FALSE(panel.talkButtons->ShownSelf());
    EXPECT_TRUE(panel.noStory->ShownSelf());
}

}  // namespace
}  // namespace wf
