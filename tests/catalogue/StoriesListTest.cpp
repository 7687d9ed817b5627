#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "catalogue/OpenMaps.h"
#include "catalogue/StoriesList.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/ImageWidget.h"
#include "platform/Log.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

using test::Catalogue;
using test::StoryJson;

// No card exists when MakeList returns, since the template is set only after the list is attached;
// a test has to step at least one frame before it reads cards.
class StoriesListTest : public test::CatalogueFixture {
  protected:
    // The scene: the location component first, then the list with a small card template.
    StoriesList& MakeList(const std::string& catalogue, bool withLocation = true) {
        // When the component is left out, maps_ stays null, so a test that compares it with
        // list.mapService needs the default argument.
        if (withLocation) {
            maps_ = &MakeObject("Location").AddComponent<OpenMaps>();
        }
        resources_.texts["Catalogue/test"] = catalogue;
        auto& list = MakeObject("List").AddComponent<StoriesList>();
        list.storiesJSONResource = "Catalogue/test";
        list.storyTemplate = [this] {
            // Counting calls of the template is how the tests tell a refilled card from a newly
            // made one.
            ++cardsMade_;
            auto card = SceneObject::Make("Card");
            auto& s = card->AddComponent<StoryUISpawner>();
            s.distance = card->AddChild("Distance").AddComponent<TextLabel>();
            s.storyName = card->AddChild("StoryName").AddComponent<TextLabel>();
            s.disabledPanel = card->AddChild("OutOfReach");
            // A filled card logs its thumbnail's path: the count of fills.
            s.image = card->AddChild("Thumbnail").AddComponent<ImageWidget>();
            return card;
        };
        return list;
    }

    // The live cards of the list, in order: id, distance text, overlay shown.
    struct Card {
        std::string id;
        std::string distance;
        bool overlay;
        // Member-wise equality lets a whole vector of cards be compared in one EXPECT_EQ, so
        // order, distance text and overlay are checked together.
        bool operator==(const Card&) const = default;
    };
    std::vector<Card> Cards(const StoriesList& list) const {
        std::vector<Card> out;
        for (const auto& child : list.Owner().Children()) {
            // A destroyed child can still be among the children until a later frame, so it is
            // skipped here. ChildCount does not skip it, which is why tests step a frame before
            // counting.
            if (child->Destroyed()) {
                continue;
            }
            const auto& s = child->RequireComponent<StoryUISpawner>();
            // The template names each object "Card", so finding a story id here shows that the
            // list renamed the object when it filled it.
            out.push_back({child->Name(), s.distance->text, s.disabledPanel->ShownSelf()});
        }
        return out;
    }
    std::vector<std::string> CardIds(const StoriesList& list) const {
        std::vector<std::string> ids;
        for (const auto& c : Cards(list)) {
            ids.push_back(c.id);
        }
        return ids;
    }

    OpenMaps* maps_ = nullptr;
    int cardsMade_ = 0;
};

TEST(StoriesListDistance, PlanarProjection) {
    // Latitude is x and longitude is y, both in kilometres. The longitude is scaled by the cosine
    // of the point's own latitude: 45 * 110.574 is about 4975.83, and 10 * 0.70711 * 111.32 is
    // about 787.15.
    const glm::vec2 p = StoriesList::SphereDistance({45.0f, 10.0f});
    EXPECT_FLOAT_EQ(p.x, 45.0f * 110.574f);
    EXPECT_FLOAT_EQ(p.y, 10.0f * std::cos(45.0f * 0.017453292f) * 111.32f);
}

TEST(StoriesListDistance, CoordinateTexts) {
    using C = StoriesList::Coordinate;
    // Digits beyond a float's range (the first found by the fuzzer) are a number out of
    // range like any beyond 90 degrees, not an infinite one.
    const std::string beyondFloat = "2222222222222222222222222222222222222222222220";
    const std::string beyondDouble = "-" + std::string(400, '9') + ".5";
    const struct {
        std::string text;
        C reading;
        float value;
    } cases[] = {
        {"38.6916", C::Number, 38.6916f},
        {"-9.2160", C::Number, -9.2160f},
        {"10", C::Number, 10.0f},
        {"", C::Number, 0.0f},
        {".5", C::Number, 0.5f},
        {"-90", C::Number, -90.0f},
        {"0.000000000000000000000000000000000000000000000001", C::Number, 0.0f},
        {"abc", C::NotDecimal, 0.0f},
        {"1e5", C::NotDecimal, 0.0f},
        {"inf", C::NotDecimal, 0.0f},
        {"nan", C::NotDecimal, 0.0f},
        {"1,5", C::NotDecimal, 0.0f},
        {" 1", C::NotDecimal, 0.0f},
        {"-", C::NotDecimal, 0.0f},
        {"1.2.3", C::NotDecimal, 0.0f},
        {"+1", C::NotDecimal, 0.0f},
        {"90.5", C::OutOfRange, 0.0f},
        {"-91", C::OutOfRange, 0.0f},
        {beyondFloat, C::OutOfRange, 0.0f},
        {beyondDouble, C::OutOfRange, 0.0f},
    };
    for (const auto& c : cases) {
        float value = -7.0f;
        EXPECT_EQ(StoriesList::ParseCoordinate(c.text, StoriesList::kLatitudeLimit, value),
                  c.reading)
            << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    float value = 0.0f;
    EXPECT_EQ(StoriesList::ParseCoordinate("180", StoriesList::kLongitudeLimit, value),
              StoriesList::Coordinate::Number);
    EXPECT_EQ(StoriesList::ParseCoordinate("180.01", StoriesList::kLongitudeLimit, value),
              StoriesList::Coordinate::OutOfRange);
}

// The plan alone, without an engine: rows nearest first, equal distances in catalogue
// order, unmeasurable stories last with the reason, and nothing in reach from a position
// that is none.
TEST(StoriesListPlan, OrdersMeasuresAndMarksWithoutTouchingTheRecords) {
    using U = StoriesList::Unmeasured;
    const auto story = [](const std::string& id, const std::string& lat, const std::string& lon) {
        auto s = test::MakeStory(id);
        s->Latitude = lat;
        s->Longitude = lon;
        return s;
    };
    const std::vector<StoriesList::StoryPtr> stories = {
        story("FAR", "45.0", "10.01"), story("BAD", "north", "10"), story("TIE1", "45.0", "10.002"),
        story("HERE", "45.0", "10.0"), story("OUT", "91", "10"),    story("TIE2", "45.0", "10.002"),
    };
    const struct {
        glm::vec2 location;
        std::vector<size_t> rows;
        std::vector<unsigned char> disabled;
        std::vector<U> unmeasured;
    } cases[] = {
        {{45.0f, 10.0f},
         {3, 2, 5, 0, 1, 4},
         {1, 1, 0, 0, 1, 0},
         {U::No, U::NotDecimal, U::No, U::No, U::OutOfRange, U::No}},
        // From off the Earth nothing is measured: catalogue order, all out of reach.
        {{95.0f, 10.0f},
         {0, 1, 2, 3, 4, 5},
         {1, 1, 1, 1, 1, 1},
         {U::NoPosition, U::NotDecimal, U::NoPosition, U::NoPosition, U::OutOfRange,
          U::NoPosition}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location.x);
        const StoriesList::Plan plan = StoriesList::PlanByLocation(stories, c.location, 0.5f);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.disabled, c.disabled);
        EXPECT_EQ(plan.unmeasured, c.unmeasured);
        ASSERT_EQ(plan.distance.size(), stories.size());
        for (size_t i = 0; i < stories.size(); ++i) {
            EXPECT_EQ(plan.distance[i] < 0.0f, c.unmeasured[i] != U::No) << i;
            EXPECT_EQ(stories[i]->distance, -1.0f);  // the records are the list's to change
        }
    }
    const auto plan = StoriesList::PlanByLocation(stories, {45.0f, 10.0f}, 0.5f);
    EXPECT_NEAR(plan.distance[0], 0.787f, 0.001f);
    EXPECT_EQ(plan.distance[2], plan.distance[5]);
    EXPECT_TRUE(StoriesList::PlanByLocation({}, {45.0f, 10.0f}, 0.5f).rows.empty());
}

// A list longer than the screen: a scrolling panel 500 pixels tall holds the list, whose
// cards are 100 tall with 10 between them.
class LongStoriesListTest : public test::CatalogueFixture {
  protected:
    static constexpr int kStories = 300;
    static constexpr float kRow = 100.0f;
    static constexpr float kSpacing = 10.0f;

    StoriesList& MakeLongList() {
        std::vector<std::string> entries;
        for (int k = 0; k < kStories; ++k) {
            // Ever further east, so the nearest-first order is the catalogue's.
            entries.push_back(
                StoryJson("S" + std::to_string(k), "45.0", "10." + std::to_string(1000 + k)));
        }
        resources_.texts["Catalogue/test"] = Catalogue(entries);
        MakeObject("Location").AddComponent<OpenMaps>();
        SceneObject& panel = MakeObject("Stories");
        scroller_ = &UiRect::Fill(panel);
        scroller_->childLayout = UiRect::ChildLayout::Column;
        scroller_->scrollable = true;
        scroller_->viewHeight = 500.0f;
        SceneObject& heading = panel.AddChild("Heading");
        UiRect::Stacked(heading, 40.0f);
        scroller_->spacing = 20.0f;
        SceneObject& object = panel.AddChild("List");
        UiRect& column = UiRect::Stacked(object, 0.0f);
        column.childLayout = UiRect::ChildLayout::Column;
        column.fitContent = true;
        column.spacing = kSpacing;
        auto& list = object.AddComponent<StoriesList>();
        list.storiesJSONResource = "Catalogue/test";
        list.storyTemplate = [this] {
            ++cardsMade_;
            auto card = SceneObject::Make("Card");
            UiRect::Stacked(*card, kRow);
            auto& s = card->AddComponent<StoryUISpawner>();
            s.storyName = card->AddChild("StoryName").AddComponent<TextLabel>();
            s.image = card->AddChild("Thumbnail").AddComponent<ImageWidget>();
            s.thumbnailWhenShown = true;
            return card;
        };
        return list;
    }
    // The shown cards' names, in child order.
    static std::vector<std::string> Shown(const StoriesList& list) {
        std::vector<std::string> names;
        for (const auto& child : list.Owner().Children()) {
            if (!child->Destroyed() && child->ShownSelf()) {
                names.push_back(child->Name());
            }
        }
        return names;
    }
    static std::vector<std::string> Ids(size_t first, size_t end) {
        std::vector<std::string> ids;
        for (size_t k = first; k < end; ++k) {
            ids.push_back("S" + std::to_string(k));
        }
        return ids;
    }
    std::vector<std::string> ThumbnailLines() {
        std::vector<std::string> lines;
        for (const std::string& line : log().Messages(LogLevel::Info)) {
            if (line.rfind("Thumbnail/", 0) == 0) {
                lines.push_back(line.substr(10));
            }
        }
        return lines;
    }

    UiRect* scroller_ = nullptr;
    int cardsMade_ = 0;
};

TEST_F(LongStoriesListTest, CardsOnlyNearTheScreenAndTheRestKeepTheirRoom) {
    location_.enabledByUser = false;
    auto& list = MakeLongList();
    StepFrames(1);
    const float whole = kStories * kRow + (kStories - 1) * kSpacing;
    // Rows 0–4 start on the screen (the heading and the gap take 60 of its 500), then
    // kRowsAround more; every story's thumbnail line is written all the same.
    const size_t around = StoriesList::kRowsAround;
    EXPECT_EQ(Shown(list), Ids(0, 4 + around));
    EXPECT_EQ(ThumbnailLines(), Ids(0, kStories));
    EXPECT_EQ(UiLayout::ColumnHeight(list.Owner()), whole);
    EXPECT_EQ(list.RowTop(150), 150 * (kRow + kSpacing));

    // Scrolled so that row 150 is at the top: rows 130–174 have cards, made for the new
    // rows only; the list is as tall as before, and its rows' thumbnails are not logged
    // again (they are looked for when drawn).
    log().Clear();
    scroller_->scroll = 60.0f + 150 * (kRow + kSpacing);
    StepFrames(1);
    EXPECT_EQ(list.FirstCardRow(), 150 - around);
    EXPECT_EQ(Shown(list), Ids(150 - around, 155 + around));
    EXPECT_EQ(UiLayout::ColumnHeight(list.Owner()), whole);
    EXPECT_TRUE(ThumbnailLines().empty());
    const int made = cardsMade_;
    EXPECT_EQ(made, static_cast<int>(5 + 2 * around));
    for (const auto& child : list.Owner().Children()) {
        const auto& card = child->RequireComponent<StoryUISpawner>();
        if (child->ShownSelf()) {
            EXPECT_EQ(card.storyName->text, "Name " + child->Name() + " en");
            EXPECT_TRUE(card.image->pictureSource) << child->Name();
        }
    }

    // Back at the top, then at the very bottom: the pool's cards serve, none is made.
    scroller_->scroll = 0.0f;
    StepFrames(1);
    EXPECT_EQ(Shown(list), Ids(0, 4 + around));
    EXPECT_EQ(list.Owner().FindChild("S150"), nullptr);  // a hidden card is named no story
    scroller_->scroll = 60.0f + whole - 500.0f;
    StepFrames(1);
    EXPECT_EQ(Shown(list), Ids(kStories - 5 - around, kStories));
    EXPECT_EQ(cardsMade_, made);
    EXPECT_LE(list.Owner().ChildCount(), StoriesList::kMostShownRows + 2 * around);
}

TEST_F(LongStoriesListTest, AReOrderingLogsEveryRowAndShowRowBringsAFarCard) {
    location_.position = {45.0f, 10.3f};  // nearest the last story: the order turns round
    auto& list = MakeLongList();
    StepFrames(1);
    log().Clear();
    StepFrames(2);
    std::vector<std::string> reversed = Ids(0, kStories);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(ThumbnailLines(), reversed);
    EXPECT_EQ(list.StoryAt(0)->StoryId, "S299");
    EXPECT_EQ(Shown(list).front(), "S299");

    // The catalogue's first story is now the last row: brought to the screen's top as far as
    // the panel scrolls, with its distance on its card.
    const size_t row = list.RowOf("S0");
    ASSERT_EQ(row, kStories - 1u);
    EXPECT_EQ(list.CardAt(row), nullptr);
    SceneObject* card = list.ShowRow(row);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Name(), "S0");
    EXPECT_EQ(card->RequireComponent<StoryUISpawner>().story, list.StoryAt(row));
    EXPECT_EQ(scroller_->scroll, UiLayout::ColumnHeight(scroller_->Owner()) - 500.0f);
    EXPECT_EQ(list.RowOf("NONE"), list.RowCount());
    EXPECT_EQ(list.ShowRow(list.RowCount()), nullptr);
}

TEST_F(StoriesListTest, StartsWithOneDisabledCardPerStoryInCatalogueOrder) {
    // With location switched off by the user no story can be measured, so both cards keep the
    // overlay and catalogue order, B before A.
    location_.enabledByUser = false;
    // The story marked "Everywhere" is filtered out by the default source, which leaves two of the
    // three entries.
    auto& list = MakeList(Catalogue({StoryJson("B", "45.0", "10.0"), StoryJson("A", "45.0", "10.0"),
                                     StoryJson("E", "", "", "Everywhere")}));
    StepSeconds(5);
    EXPECT_EQ(list.stories.size(), 2u);
    EXPECT_EQ(list.mapService.Get(), maps_);
    EXPECT_EQ(Cards(list), (std::vector<Card>{{"B", "No GPS", true}, {"A", "No GPS", true}}));
    // Five seconds of frames must not make further cards.
    EXPECT_EQ(cardsMade_, 2);
}

TEST_F(StoriesListTest, WithoutLocationSourceListsTheEverywhereStories) {
    auto& list =
        MakeList(Catalogue({StoryJson("B", "1", "1"), StoryJson("E1", "", "", "Everywhere"),
                            StoryJson("E2", "", "", "Everywhere")}),
                 false);
    // This source is the opposite filter: only the "Everywhere" entries stay, in catalogue order,
    // and B is dropped.
    list.storiesSource = StoriesList::Source::WithoutLocation;
    StepFrames(3);
    EXPECT_EQ(CardIds(list), (std::vector<std::string>{"E1", "E2"}));
}

TEST_F(StoriesListTest, OrdersNearestFirstOnTheSecondFrameAndDisablesFarStories) {
    // FAR is 0.01 degrees east, 0.01 * 78.715 = 0.787 km. NEAR is 0.221 km away in x and 0.209 km
    // in y, because each place is projected with the cosine of its own latitude before
    // subtracting; together that is 0.304 km. Using one cosine for both would give about 0.323 and
    // fail the tolerance below.
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(
        Catalogue({StoryJson("FAR", "45.0", "10.01"), StoryJson("NEAR", "45.002", "10.003"),
                   StoryJson("HERE", "45.0", "10.0"), StoryJson("TWIN", "45.0", "10.0")}));
    // The first frame only makes the cards, in catalogue order; the sort by position happens on
    // the second.
    StepFrames(1);
    EXPECT_EQ(CardIds(list), (std::vector<std::string>{"FAR", "NEAR", "HERE", "TWIN"}));
    StepFrames(1);
    // Equal distances keep catalogue order.
    EXPECT_EQ(Cards(list), (std::vector<Card>{{"HERE", "0.00 km", false},
                                              {"TWIN", "0.00 km", false},
                                              {"NEAR", "0.30 km", false},
                                              {"FAR", "0.79 km", true}}));
    // NEAR is enabled and FAR is not, so the default reach lies above 0.304 km and no higher than
    // 0.787 km.
    EXPECT_NEAR(list.stories[1]->distance, 0.304f, 0.001f);
    EXPECT_NEAR(list.stories[0]->distance, 0.787f, 0.001f);
    EXPECT_TRUE(list.stories[0]->isDisabled);
    // The array keeps catalogue order; only the cards move.
    EXPECT_EQ(list.stories[0]->StoryId, "FAR");
    StepFrames(1);
    EXPECT_EQ(list.Owner().ChildCount(), 4u);  // old cards are gone
}

TEST_F(StoriesListTest, DistancesAndThreshold) {
    // An empty catalogue and no location component leave the test in control: it supplies the
    // stories and calls OrderByLocation itself.
    auto& list = MakeList("[]", false);
    // A value outside the named sources matches no filter, so the list leaves the stories array
    // alone instead of replacing it when it starts.
    list.storiesSource = static_cast<StoriesList::Source>(7);  // keeps the stories given
    list.stories = {test::MakeStory("A"), test::MakeStory("B")};
    list.stories[0]->Latitude = "0.001";
    list.stories[0]->Longitude = "0";
    list.stories[1]->Latitude = "0";
    list.stories[1]->Longitude = "";
    StepFrames(1);
    EXPECT_EQ(CardIds(list), (std::vector<std::string>{"A", "B"}));

    // Measuring from the origin keeps rounding small: A is 0.001 * 110.574 = 0.110574 km away, and
    // B sits exactly on the phone and gets exactly zero.
    list.OrderByLocation({0.0f, 0.0f});
    EXPECT_NEAR(list.stories[0]->distance, 0.110574f, 1e-6f);
    EXPECT_EQ(list.stories[1]->distance, 0.0f);
    EXPECT_FALSE(list.stories[1]->isDisabled);

    // The threshold belongs to the disabled side. A story at exactly disabledAtDistance is out of
    // reach, and raising the limit by one representable float brings it back.
    const float d = list.stories[0]->distance;
    list.disabledAtDistance = d;
    list.OrderByLocation({0.0f, 0.0f});
    EXPECT_TRUE(list.stories[0]->isDisabled);
    list.disabledAtDistance = std::nextafter(d, 1.0f);
    list.OrderByLocation({0.0f, 0.0f});
    EXPECT_FALSE(list.stories[0]->isDisabled);
}

TEST_F(StoriesListTest, RebuildsOnceEverySortInterval) {
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(Catalogue({StoryJson("A", "45", "10"), StoryJson("B", "45", "10.001")}));
    // A fill logs the thumbnail path once, so the lines for A count how often its card was filled.
    auto fills = [this] { return log().Count(LogLevel::Info, "Thumbnail/A"); };
    StepSeconds(59);
    EXPECT_EQ(fills(), 2u);  // the first cards and the first re-ordering
    // Total time is now 61 seconds, just past the default interval of about a minute, which adds
    // one fill.
    StepSeconds(2);
    EXPECT_EQ(fills(), 3u);
    // At 182 seconds the re-orderings near 120 and 180 have run as well, which makes five fills in
    // all. The odd second leaves room for the first sort coming one frame after the start.
    StepSeconds(121);
    EXPECT_EQ(fills(), 5u);
    EXPECT_EQ(list.Owner().ChildCount(), 2u);
    // Each re-ordering fills the cards there are; none is made again.
    EXPECT_EQ(cardsMade_, 2);
}

TEST_F(StoriesListTest, ReOrderingMovesEachCardWithItsStory) {
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(
        Catalogue({StoryJson("FAR", "45.0", "10.01"), StoryJson("NEAR", "45.002", "10.003"),
                   StoryJson("HERE", "45.0", "10.0")}));
    StepFrames(1);
    // Raw pointers identify the objects. They are taken after the first frame, while position and
    // catalogue index still agree.
    std::vector<const SceneObject*> objects;  // in catalogue order
    for (const auto& child : list.Owner().Children()) {
        objects.push_back(child.get());
    }
    StepFrames(2);
    // The same three objects, each still with its story, in the new order.
    ASSERT_EQ(list.Owner().ChildCount(), 3u);
    // Each pair is the new position and the catalogue index. HERE was made third and now comes
    // first, so {0, 2}; NEAR stays in the middle; FAR moves from first to last.
    for (const auto& [i, story] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 0}}) {
        EXPECT_EQ(list.Owner().Children()[i].get(), objects[story]) << i;
    }
    EXPECT_EQ(Cards(list), (std::vector<Card>{{"HERE", "0.00 km", false},
                                              {"NEAR", "0.30 km", false},
                                              {"FAR", "0.79 km", true}}));
    const auto& first = list.Owner().Child(0).RequireComponent<StoryUISpawner>();
    EXPECT_EQ(first.story, list.stories[2]);
    EXPECT_EQ(first.storyName->text, "Name HERE en");
    // One fill when the card was made and one from the single re-ordering since; moving the card
    // adds no further fill.
    EXPECT_EQ(log().Count(LogLevel::Info, "Thumbnail/HERE"), 2u);

    // Fewer stories than cards: the cards left over go; more: cards are made for them.
    list.stories.pop_back();  // HERE
    list.OrderByLocation({45.0f, 10.0f});
    // The frame lets the card that was left over leave the list's children before the next part.
    StepFrames(1);
    EXPECT_EQ(CardIds(list), (std::vector<std::string>{"NEAR", "FAR"}));
    // MakeStory gives both records the coordinates 45.002 and 10.003, the same as NEAR. All three
    // tie at 0.304 km, so array order decides: NEAR, NEW, NEWER, then FAR.
    list.stories.push_back(test::MakeStory("NEW"));
    list.stories.push_back(test::MakeStory("NEWER"));
    list.OrderByLocation({45.0f, 10.0f});
    StepFrames(1);
    EXPECT_EQ(CardIds(list), (std::vector<std::string>{"NEAR", "NEW", "NEWER", "FAR"}));
    // Three cards were made at the start and one was dropped with HERE. The two that remain serve
    // four stories, so two more are made.
    EXPECT_EQ(cardsMade_, 3 + 2);
}

// From a moving place the cards follow the stories nearest first, every card shows its
// own story, a record new to the list takes a card left over, and each re-ordering logs
// one thumbnail line per card in card order.
TEST_F(StoriesListTest, CardsFollowEveryReOrderingFromAMovingPlace) {
    location_.position = {45.0f, 10.0f};
    // Six stories a few hundred metres apart along a parallel.
    std::vector<std::string> entries;
    for (int k = 0; k < 6; ++k) {
        // The ids S0 to S5 match the last digit of the longitudes 10.000 to 10.005, so the
        // expected orders below can be worked out from the digits.
        entries.push_back(StoryJson("S" + std::to_string(k), "45.0", "10.00" + std::to_string(k)));
    }
    auto& list = MakeList(Catalogue(entries));
    StepFrames(2);
    // Records which object shows which story after the first sort; check uses it to prove that
    // objects move with their stories instead of being refilled with another one.
    std::map<std::string, const SceneObject*> objectOf;
    for (const auto& child : list.Owner().Children()) {
        objectOf[child->Name()] = child.get();
    }
    ASSERT_EQ(objectOf.size(), 6u);

    // Re-orders once from the given longitude and then compares card order, log order and the
    // contents of each card. No frame is stepped, because OrderByLocation does its work before it
    // returns.
    const auto check = [&](float lon, const std::vector<std::string>& expected) {
        SCOPED_TRACE(lon);
        // Cleared so that the thumbnail lines read below come from this one re-ordering.
        log().Clear();
        list.OrderByLocation({45.0f, lon});
        EXPECT_EQ(CardIds(list), expected);
        std::vector<std::string> lines;
        for (const std::string& line : log().Messages(LogLevel::Info)) {
            // rfind with position 0 tests for a prefix. "Thumbnail/" has 10 characters, so
            // substr(10) leaves just the story id.
            if (line.rfind("Thumbnail/", 0) == 0) {
                lines.push_back(line.substr(10));
            }
        }
        EXPECT_EQ(lines, expected);
        for (const auto& child : list.Owner().Children()) {
            const auto& card = child->RequireComponent<StoryUISpawner>();
            // A failed ASSERT returns only from this lambda; the later calls of check still run.
            ASSERT_TRUE(card.story);
            EXPECT_EQ(child->Name(), card.story->StoryId);
            EXPECT_EQ(card.storyName->text, "Name " + card.story->StoryId + " en");
            EXPECT_EQ(card.distance->text, StoryUISpawner::DistanceText(card.story->distance));
            EXPECT_EQ(card.disabledPanel->ShownSelf(), card.story->isDisabled);
            // find is used because operator[] would insert a null entry for an unknown id and then
            // fail the comparison.
            if (const auto it = objectOf.find(child->Name()); it != objectOf.end()) {
                EXPECT_EQ(child.get(), it->second) << "the card of " << child->Name();
            }
        }
    };
    // One thousandth of a degree is about 0.079 km here. From 10.0024, S2 at 0.031 km and S3 at
    // 0.047 km are in reach, while S1 at 0.110 km is not, so check sees overlays both shown and
    // hidden.
    list.disabledAtDistance = 0.1f;  // about 0.0013 degrees of longitude here
    check(10.0024f, {"S2", "S3", "S1", "S4", "S0", "S5"});
    // Past the last story but one, the order becomes the exact reverse of the catalogue, so every
    // card has to change places or be shown to keep its story.
    check(10.0051f, {"S5", "S4", "S3", "S2", "S1", "S0"});
    check(10.0009f, {"S1", "S0", "S2", "S3", "S4", "S5"});

    // A new record in the place of S3: the card that showed S3 is left over and takes it.
    const SceneObject* freed = objectOf["S3"];
    // Only the array entry is replaced. The list notices on the next re-ordering that no card
    // holds this record and that one card holds a record no longer listed.
    list.stories[3] = test::MakeStory("NEW");
    list.stories[3]->Latitude = "45.0";
    list.stories[3]->Longitude = "10.0035";
    objectOf.erase("S3");
    objectOf["NEW"] = freed;
    // NEW is 0.0026 degrees away, between S2 at 0.0011 and S4 at 0.0031, so it takes fourth place.
    check(10.0009f, {"S1", "S0", "S2", "NEW", "S4", "S5"});
    EXPECT_EQ(cardsMade_, 6);
}

// A refilled card holding the same story shows what a fresh card would: the language of
// the moment, the distance of the moment, and a thumbnail installed since the last time.
TEST_F(StoriesListTest, ARefilledCardShowsWhatAFreshCardWould) {
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(Catalogue({StoryJson("A", "45.0", "10.0")}));
    StepFrames(2);
    // This reference stays valid through the whole test only because re-ordering refills the card
    // and does not replace it.
    const auto& card = list.Owner().Child(0).RequireComponent<StoryUISpawner>();
    EXPECT_EQ(card.storyName->text, "Name A en");
    EXPECT_FALSE(card.image->picture);

    // From the same place: the thumbnail installed since, then the language changed.
    resources_.pictures["Thumbnail/A"] = test::SolidPicture("A");
    // Position and story are unchanged, yet the picture has to be looked up again; skipping the
    // refill for an unchanged story would leave the card without it.
    list.OrderByLocation({45.0f, 10.0f});
    ASSERT_TRUE(card.image->picture);
    EXPECT_EQ(card.image->picture->name, "A");
    SetLanguage("fr");
    list.OrderByLocation({45.0f, 10.0f});
    EXPECT_EQ(card.storyName->text, "Name A fr");
    // From another place: the new distance.
    list.OrderByLocation({45.001f, 10.0f});
    EXPECT_EQ(card.distance->text, "0.11 km");

    // Nothing has changed: still one thumbnail line per card and re-ordering.
    const size_t lines = log().Count(LogLevel::Info, "Thumbnail/A");
    // The log line belongs to the fill itself, so it appears even when nothing on the card
    // changes.
    list.OrderByLocation({45.001f, 10.0f});
    EXPECT_EQ(log().Count(LogLevel::Info, "Thumbnail/A"), lines + 1);
    EXPECT_EQ(card.storyName->text, "Name A fr");
    EXPECT_EQ(card.image->picture->name, "A");
    // Out of reach from further away.
    list.OrderByLocation({46.0f, 10.0f});
    EXPECT_TRUE(card.disabledPanel->ShownSelf());
}

TEST_F(StoriesListTest, UnreadableCoordinatesGoLastOutOfReachWithOneWarningEach) {
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(
        Catalogue({StoryJson("BAD1", "forty-five", "10"), StoryJson("FAR", "45.0", "10.01"),
                   StoryJson("BAD2", "45", "1e1"), StoryJson("NEAR", "45.0", "10.0")}));
    // A short interval makes several sorts fit into three seconds, so a warning repeated on each
    // sort would show up in the count below.
    list.sortTimeInterval = 1.0f;
    StepSeconds(3);  // several re-orderings
    // "No GPS" is the text for a negative distance, and such numbers would sort first if compared
    // directly. Stories that can't be measured must still follow FAR, which is measured but out of
    // reach, and keep catalogue order among themselves.
    EXPECT_EQ(Cards(list), (std::vector<Card>{{"NEAR", "0.00 km", false},
                                              {"FAR", "0.79 km", true},
                                              {"BAD1", "No GPS", true},
                                              {"BAD2", "No GPS", true}}));
    const auto warnings = log().Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("BAD1"), std::string::npos);
    EXPECT_NE(warnings[0].find("forty-five"), std::string::npos);
    EXPECT_NE(warnings[1].find("BAD2"), std::string::npos);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// A coordinate beyond the Earth's is as unmeasurable as one that is no number, and a phone
// position that is not one (NaN, infinity, 91 degrees) puts nothing in reach: a distance
// that is not a number is never near.
TEST_F(StoriesListTest, PlacesOffTheEarthAreNeverInReach) {
    location_.position = {45.0f, 10.0f};
    auto& list = MakeList(Catalogue(
        {StoryJson("NORTH", "90.5", "10"), StoryJson("EAST", "45", "180.01"),
         StoryJson("NEAR", "45.0", "10.0"), StoryJson("HUGE", std::string(46, '2'), "10")}));
    StepSeconds(1);
    EXPECT_EQ(Cards(list), (std::vector<Card>{{"NEAR", "0.00 km", false},
                                              {"NORTH", "No GPS", true},
                                              {"EAST", "No GPS", true},
                                              {"HUGE", "No GPS", true}}));
    const auto warnings = log().Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("NORTH has a coordinate that is out of range"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[2].find("HUGE has a coordinate that is out of range"), std::string::npos)
        << warnings[2];
    for (const glm::vec2 phone : {glm::vec2(std::nanf(""), 10.0f), glm::vec2(INFINITY, 0.0f),
                                  glm::vec2(91.0f, 10.0f), glm::vec2(45.0f, -181.0f)}) {
        log().Clear();
        list.OrderByLocation(phone);
        for (const auto& story : list.stories) {
            EXPECT_TRUE(story->isDisabled) << story->StoryId;
            EXPECT_EQ(story->distance, -1.0f) << story->StoryId;
        }
        EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
    }
}

TEST_F(StoriesListTest, NoPositionKeepsCatalogueOrder) {
    for (const bool withLocation : {false, true}) {
        SCOPED_TRACE(withLocation);
        // The list of the previous pass has to be gone before a new one is made, and the frame
        // lets the removal finish.
        root().DestroyChildren();
        StepFrames(1);
        location_.Reset();
        // Set after Reset, so that nothing Reset does can undo it.
        location_.outcome = LocationStatus::Failed;
        // Y lies at 0, 0 on purpose: if a failed lookup were taken as a zero position, Y would
        // move to the front and show 0.00 km.
        auto& list = MakeList(Catalogue({StoryJson("Z", "45", "10"), StoryJson("Y", "0", "0")}),
                              withLocation);
        // Ninety seconds go past the sort interval, so a later re-ordering would be caught too.
        StepSeconds(90);
        EXPECT_EQ(Cards(list), (std::vector<Card>{{"Z", "No GPS", true}, {"Y", "No GPS", true}}));
    }
}

TEST_F(StoriesListTest, AMissingOrBrokenCatalogueIsAnErrorNamingItAndLeavesNoCards) {
    auto& list = MakeList("[{\"StoryId\":\"A\",");
    StepFrames(3);
    ASSERT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    const std::string error = log().Messages(LogLevel::Error)[0];
    EXPECT_NE(error.find("Catalogue/test"), std::string::npos) << error;
    EXPECT_EQ(list.Owner().ChildCount(), 0u);

    log().Clear();
    auto& missing = MakeObject("Other").AddComponent<StoriesList>();
    missing.storiesJSONResource = "Catalogue/none";
    StepFrames(3);
    ASSERT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log().Messages(LogLevel::Error)[0].find("Catalogue/none"), std::string::npos);
}

TEST_F(StoriesListTest, StoriesTheRuleRefusesAreLeftOutWithAWarningNamingFileAndEntry) {
    const std::string good = StoryJson("LIS01", "38.7", "-9.1");
    std::string noCity = StoryJson("LIS02", "38.7", "-9.1");
    noCity.replace(noCity.find("\"City\":\"Lisbon\""), 15, "\"City\":5");
    std::string shortName = StoryJson("LIS03", "38.7", "-9.1");
    shortName.replace(shortName.find(",\"it\":\"Name LIS03 it\""), 21, "");
    std::string numberPlace = StoryJson("LIS04", "38.7", "-9.1");
    numberPlace.replace(numberPlace.find("\"38.7\""), 6, "45");
    auto& list = MakeList(Catalogue({good, noCity, "7", good, shortName, numberPlace}));
    StepFrames(3);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    ASSERT_EQ(list.Owner().ChildCount(), 1u);
    EXPECT_EQ(list.Owner().Children()[0]->Name(), "LIS01");
    const auto warnings = log().Messages(LogLevel::Warning);
    const std::vector<std::string> expected = {
        "Catalogue/test: LIS02: has no \"City\" text",
        "Catalogue/test: entry 3: is not a JSON object",
        "Catalogue/test: LIS01: \"StoryId\" is used by an earlier story",
        "Catalogue/test: LIS03: \"StoryName\" has no \"it\" text",
    };
    ASSERT_EQ(warnings.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(warnings.begin(), warnings.begin() + 4), expected);
    // A story the rule takes whose place is no text is still left out, in the importer's words.
    EXPECT_EQ(warnings[4], "Catalogue/test: LIS04: \"Latitude\" must be a string");
}

}  // namespace
}  // namespace wf
