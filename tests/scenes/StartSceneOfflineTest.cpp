#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "catalogue/KeepOffline.h"
#include "platform/ContentFetch.h"
#include "scenes/SceneParts.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using State = ContentFetch::KeepState;

// A phone's content fetch that keeps whatever it is asked, as far as the test says.
class KeepingFetch : public ContentFetch {
  public:
    float Fetch(int) override { return 1.0f; }
    bool CanKeep() const override { return can; }
    void Keep(const std::string& group, const std::vector<std::string>& files) override {
        filesOf[group] = files;
        groups[group] = {State::Keeping, 0.0f};
    }
    void Release(const std::string& group) override {
        released.push_back(group);
        groups.erase(group);
    }
    Keeping Kept(const std::string& group) const override {
        const auto it = groups.find(group);
        return it == groups.end() ? Keeping{} : it->second;
    }

    bool can = true;
    std::map<std::string, Keeping> groups;
    std::map<std::string, std::vector<std::string>> filesOf;
    std::vector<std::string> released;
};

// The start scene's stories with the shipped content and the offline choice beside them.
class StartSceneOfflineTest : public test::SceneFixture {
  protected:
    StartSceneOfflineTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        prefs_.SetString("Language", "en");
        engine().RegisterScene(0, "Start", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddStoriesList(e, root);
            AddKeepOffline(e, root);
        });
    }
    ~StartSceneOfflineTest() override { engine_.reset(); }

    void LoadStart() {
        engine().LoadScene(0);
        StepFrames(2);
    }
    bool Shown(const std::string& path) { return Object(path).ShownInHierarchy(); }

    ContentResources content_;
    KeepingFetch fetch_;
};

// The desktop has every file at hand and no content fetch; a page that cannot keep files
// has one that says so. Neither shows the choice.
TEST_F(StartSceneOfflineTest, NotShownWhereNothingCanBeKept) {
    for (const bool withFetch : {false, true}) {
        SCOPED_TRACE(withFetch);
        fetch_.can = false;
        if (withFetch) {
            engine().ProvideService<ContentFetch>(&fetch_);
        }
        LoadStart();
        EXPECT_EQ(root().FindPath("Canvas/Stories/Offline"), nullptr);
        EXPECT_EQ(root().FindPath("Canvas/OfflinePanel"), nullptr);
        EXPECT_EQ(root().FindPath("KeepOffline"), nullptr);
        EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    }
}

// One row per city of the catalogue, the stories for anywhere last; each keeps the files
// of its stories' characters and no other city's.
TEST_F(StartSceneOfflineTest, ListsTheCitiesWithTheirStoriesFiles) {
    engine().ProvideService<ContentFetch>(&fetch_);
    LoadStart();
    EXPECT_FALSE(Shown("Canvas/OfflinePanel"));
    EXPECT_EQ(Text("Canvas/Stories/Offline/Label"), "Keep stories for offline");
    const std::vector<std::string> names = {"Lisbon", "Porto", "Rome", "Paris", "Madrid"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Text("Canvas/OfflinePanel/City" + std::to_string(i + 1) + "/Name"), names[i]);
    }
    EXPECT_EQ(Text("Canvas/OfflinePanel/City6/Name"), "Stories for anywhere");
    EXPECT_EQ(root().FindPath("Canvas/OfflinePanel/City7"), nullptr);

    const auto& keep = Object("KeepOffline").RequireComponent<KeepOffline>();
    ASSERT_EQ(keep.cities.size(), 6u);
    EXPECT_EQ(keep.cities[0].files,
              (std::vector<std::string>{"Models/LIS.glb", "Models/LIS01.glb", "Models/LIS02.glb",
                                        "Models/LIS03.glb", "Narration/LIS_en.ogg",
                                        "Narration/LIS_es.ogg", "Narration/LIS_fr.ogg",
                                        "Narration/LIS_pt.ogg", "SubsLib/LIS.json"}));
    EXPECT_EQ(keep.cities[5].name, "Everywhere");
    for (const auto& file : keep.cities[5].files) {
        EXPECT_NE(file.find("EVR"), std::string::npos) << file;
    }
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// Through the controls: the panel opens, a city's files come with their share shown, it
// says it is kept and offers to undo, which lets go of it; the panel closes.
TEST_F(StartSceneOfflineTest, KeepsAndLetsGoOfACityThroughItsControls) {
    prefs_.SetString("Language", "fr");
    engine().ProvideService<ContentFetch>(&fetch_);
    LoadStart();
    ASSERT_TRUE(Press("Canvas/Stories/Offline"));
    EXPECT_TRUE(Shown("Canvas/OfflinePanel"));
    const std::string row = "Canvas/OfflinePanel/City2/";
    EXPECT_EQ(Text(row + "Keep/Label"), "Garder ces histoires hors ligne");
    ASSERT_TRUE(Press(row + "Keep"));
    EXPECT_EQ(fetch_.filesOf.count("Porto"), 1u);
    fetch_.groups["Porto"] = {State::Keeping, 0.25f};
    StepFrames(1);
    EXPECT_TRUE(Shown(row + "Status/Keeping"));
    EXPECT_EQ(Text(row + "Status/Keeping"), "Mise hors ligne… 25%");
    EXPECT_TRUE(Shown(row + "Progress"));
    EXPECT_FLOAT_EQ(Object(row + "Progress/Bar").LocalScale().x, 0.25f);
    for (const char* control : {"Keep", "Remove", "Retry"}) {
        EXPECT_FALSE(Shown(row + control)) << control;
    }

    fetch_.groups["Porto"] = {State::Failed, 0.0f};
    StepFrames(1);
    EXPECT_TRUE(Shown(row + "Status/Failed"));
    EXPECT_FALSE(Shown(row + "Status/Keeping"));
    ASSERT_TRUE(Press(row + "Retry"));
    fetch_.groups["Porto"] = {State::Kept, 1.0f};
    StepFrames(1);
    EXPECT_TRUE(Shown(row + "Status/Kept"));
    EXPECT_EQ(Text(row + "Status/Kept"), "Gardées hors ligne");
    EXPECT_FALSE(Shown(row + "Status/Failed"));
    EXPECT_FALSE(Shown(row + "Progress"));

    ASSERT_TRUE(Press(row + "Remove"));
    EXPECT_EQ(fetch_.released, std::vector<std::string>{"Porto"});
    EXPECT_TRUE(Shown(row + "Keep"));
    EXPECT_FALSE(Shown(row + "Status/Kept"));
    ASSERT_TRUE(Press("Canvas/OfflinePanel/Close"));
    EXPECT_FALSE(Shown("Canvas/OfflinePanel"));
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// A later visit: the remembered city is asked for again and its row says it is kept.
TEST_F(StartSceneOfflineTest, ALaterVisitSaysWhatIsKept) {
    prefs_.SetString(KeepOffline::kPreference, R"(["Everywhere"])");
    engine().ProvideService<ContentFetch>(&fetch_);
    LoadStart();
    EXPECT_TRUE(Object("Canvas/OfflinePanel/City6/Status/Keeping").ShownSelf());
    EXPECT_FALSE(Object("Canvas/OfflinePanel/City6/Keep").ShownSelf());
    fetch_.groups["Everywhere"] = {State::Kept, 1.0f};
    StepFrames(1);
    EXPECT_TRUE(Object("Canvas/OfflinePanel/City6/Status/Kept").ShownSelf());
    EXPECT_TRUE(Object("Canvas/OfflinePanel/City6/Remove").ShownSelf());
    EXPECT_FALSE(Object("Canvas/OfflinePanel/City1/Status/Kept").ShownSelf());
}

}  // namespace
}  // namespace wf
