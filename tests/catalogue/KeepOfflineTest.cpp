#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/KeepOffline.h"
#include "platform/ContentFetch.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using State = ContentFetch::KeepState;

// A host that keeps files: what it is asked, and the state of each group, the test's to
// set.
class FakeKeeping : public ContentFetch {
  public:
    float Fetch(int) override { return 1.0f; }
    bool CanKeep() const override { return can; }
    void Keep(const std::string& group, const std::vector<std::string>& files) override {
        asked.push_back(group);
        filesOf[group] = files;
        if (groups.count(group) == 0 || groups[group].state != State::Kept) {
            groups[group] = {State::Keeping, 0.0f};
        }
    }
    void Release(const std::string& group) override {
        released.push_back(group);
        groups.erase(group);
    }
    Keeping Kept(const std::string& group) const override {
        ++polls;
        const auto it = groups.find(group);
        return it == groups.end() ? Keeping{} : it->second;
    }

    bool can = true;
    std::map<std::string, Keeping> groups;
    std::map<std::string, std::vector<std::string>> filesOf;
    std::vector<std::string> asked;
    std::vector<std::string> released;
    mutable int polls = 0;
};

class KeepOfflineTest : public test::SceneFixture {
  protected:
    KeepOffline& Make(bool withFetch = true) {
        if (withFetch) {
            engine().ProvideService<ContentFetch>(&fetch_);
        }
        auto& keep = MakeObject("Offline").AddComponent<KeepOffline>();
        keep.cities = {{"Lisbon", {"Narration/LIS_en.ogg", "SubsLib/LIS.json"}},
                       {"Porto", {"Narration/POR_en.ogg"}},
                       {"Everywhere", {"Narration/EVR_en.ogg"}}};
        keep.onChange.Add([this](size_t city) { changes_.push_back(city); });
        StepFrames(1);
        return keep;
    }
    std::string Remembered() { return prefs_.GetString(KeepOffline::kPreference); }

    FakeKeeping fetch_;
    std::vector<size_t> changes_;
};

// A city's files go to the host, its share follows while they come, and it is kept once
// the host has every one; the choice is remembered from the press on.
TEST_F(KeepOfflineTest, KeepsACityWithItsProgressAndRemembersIt) {
    KeepOffline& keep = Make();
    ASSERT_TRUE(keep.Available());
    keep.Toggle(0);
    EXPECT_EQ(fetch_.asked, std::vector<std::string>{"Lisbon"});
    EXPECT_EQ(fetch_.filesOf["Lisbon"],
              (std::vector<std::string>{"Narration/LIS_en.ogg", "SubsLib/LIS.json"}));
    EXPECT_EQ(keep.StateOf(0), State::Keeping);
    EXPECT_EQ(keep.StateOf(1), State::None);
    EXPECT_EQ(Remembered(), R"(["Lisbon"])");

    fetch_.groups["Lisbon"] = {State::Keeping, 0.4f};
    StepFrames(1);
    EXPECT_FLOAT_EQ(keep.ShareOf(0), 0.4f);
    // The host said it has everything but still calls it on its way: not kept yet.
    fetch_.groups["Lisbon"] = {State::Keeping, 1.0f};
    StepFrames(1);
    EXPECT_EQ(keep.StateOf(0), State::Keeping);
    EXPECT_LT(keep.ShareOf(0), 1.0f);

    fetch_.groups["Lisbon"] = {State::Kept, 1.0f};
    StepFrames(1);
    EXPECT_EQ(keep.StateOf(0), State::Kept);
    EXPECT_FLOAT_EQ(keep.ShareOf(0), 1.0f);
    EXPECT_EQ(changes_, (std::vector<size_t>{0, 0, 0, 0}));
    // Nothing on its way: the host is no longer asked.
    const int polls = fetch_.polls;
    StepFrames(5);
    EXPECT_EQ(fetch_.polls, polls);
}

// A failure says so and stays until the traveller tries again; the choice stays too.
TEST_F(KeepOfflineTest, AFailureStaysUntilTriedAgain) {
    KeepOffline& keep = Make();
    keep.Toggle(1);
    fetch_.groups["Porto"] = {State::Failed, 0.0f};
    StepFrames(2);
    EXPECT_EQ(keep.StateOf(1), State::Failed);
    EXPECT_TRUE(keep.Chosen(1));
    EXPECT_EQ(Remembered(), R"(["Porto"])");

    keep.Toggle(1);
    EXPECT_EQ(fetch_.asked, (std::vector<std::string>{"Porto", "Porto"}));
    EXPECT_EQ(keep.StateOf(1), State::Keeping);
    fetch_.groups["Porto"] = {State::Kept, 1.0f};
    StepFrames(1);
    EXPECT_EQ(keep.StateOf(1), State::Kept);
}

// A press while the files come does nothing; on a kept city it lets go of it, and the
// choice is forgotten.
TEST_F(KeepOfflineTest, UndoingLetsGoOfAKeptCity) {
    KeepOffline& keep = Make();
    keep.Toggle(0);
    keep.Toggle(2);
    keep.Toggle(0);
    EXPECT_TRUE(fetch_.released.empty());
    EXPECT_EQ(fetch_.asked, (std::vector<std::string>{"Lisbon", "Everywhere"}));
    fetch_.groups["Lisbon"] = {State::Kept, 1.0f};
    fetch_.groups["Everywhere"] = {State::Kept, 1.0f};
    StepFrames(1);
    EXPECT_EQ(Remembered(), R"(["Lisbon","Everywhere"])");

    keep.Toggle(0);
    EXPECT_EQ(fetch_.released, std::vector<std::string>{"Lisbon"});
    EXPECT_EQ(keep.StateOf(0), State::None);
    EXPECT_FALSE(keep.Chosen(0));
    EXPECT_EQ(keep.StateOf(2), State::Kept);
    EXPECT_EQ(Remembered(), R"(["Everywhere"])");
}

// On a later visit the remembered cities are asked for again (the host checks what it
// still has), and say so once the host answers; a city the catalogue no longer names is
// dropped at the next choice.
TEST_F(KeepOfflineTest, RemembersTheChoiceAcrossVisits) {
    prefs_.SetString(KeepOffline::kPreference, R"(["Porto","Faro"])");
    fetch_.groups["Porto"] = {State::Kept, 1.0f};
    KeepOffline& keep = Make();
    EXPECT_EQ(fetch_.asked, std::vector<std::string>{"Porto"});
    EXPECT_EQ(keep.StateOf(1), State::Kept);
    EXPECT_EQ(keep.StateOf(0), State::None);
    keep.Toggle(0);
    EXPECT_EQ(Remembered(), R"(["Lisbon","Porto"])");
}

// A preference that is not a list of names keeps nothing and says so; the next choice
// writes a good one.
TEST_F(KeepOfflineTest, ABrokenPreferenceKeepsNothing) {
    for (const char* broken : {"{", R"({"Lisbon":1})", "[1,2]"}) {
        SCOPED_TRACE(broken);
        prefs_.SetString(KeepOffline::kPreference, broken);
        fetch_.asked.clear();
        KeepOffline& keep = Make();
        EXPECT_TRUE(fetch_.asked.empty());
        EXPECT_EQ(keep.StateOf(0), State::None);
        keep.Owner().Destroy();
        StepFrames(1);
        engine().WithdrawService<ContentFetch>(&fetch_);
    }
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// Where the host cannot keep files (the desktop, or a page without a service worker),
// nothing is offered and a press changes nothing.
TEST_F(KeepOfflineTest, NothingHappensWhereTheHostCannotKeep) {
    for (const bool withFetch : {false, true}) {
        SCOPED_TRACE(withFetch);
        fetch_.can = false;
        KeepOffline& keep = Make(withFetch);
        EXPECT_FALSE(keep.Available());
        keep.Toggle(0);
        EXPECT_EQ(keep.StateOf(0), State::None);
        EXPECT_TRUE(fetch_.asked.empty());
        EXPECT_FALSE(prefs_.HasKey(KeepOffline::kPreference));
        keep.Owner().Destroy();
        StepFrames(1);
    }
}

}  // namespace
}  // namespace wf
