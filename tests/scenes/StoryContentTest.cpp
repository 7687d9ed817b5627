#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/LoadingScreenBarSystem.h"
#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/SilentAudioOutput.h"
#include "backends/SimulatedAREngine.h"
#include "platform/AnimatedModel.h"
#include "platform/Button.h"
#include "platform/ContentFetch.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/LipSync.h"
#include "scenes/AppScenes.h"
#include "scenes/CharacterFigures.h"
#include "scenes/StoryContent.h"
#include "tests/scenes/ContentFolder.h"
#include "tests/scenes/StoryFixture.h"
#include "tests/support/GlbBuilder.h"

namespace wf::test {
namespace {

TEST(StoryContentTest, ReadsTheShippedCharactersWithTheirFilesReportingEachStep) {
    const ContentResources content(std::string(WF_SOURCE_DIR) + "/content");
    std::vector<float> steps;
    const StoryContent read = StoryContent::Read(&content, [&](float s) { steps.push_back(s); });
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    std::vector<std::string> ids;
    for (const auto& c : read.characters) {
        ids.push_back(c.file.id);
        for (const auto& clip : c.clips) {
            EXPECT_NE(clip, nullptr) << c.file.id;
        }
        EXPECT_FALSE(c.sentencesText.empty()) << c.file.id;
    }
    // In the order the catalogue first names them.
    EXPECT_EQ(ids, (std::vector<std::string>{"LIS", "POR", "ROM", "PAR", "MAD", "EVR"}));
    // The catalogue, then each character's file, sentence file and four clips, and a step
    // per model they name.
    size_t models = 0;
    for (const auto& c : read.characters) {
        models += (c.file.model.empty() ? 0u : 1u) + c.file.objects.size();
        EXPECT_EQ(c.model != nullptr, !c.file.model.empty()) << c.file.id;
        EXPECT_EQ(c.objects.size(), c.file.objects.size()) << c.file.id;
    }
    ASSERT_EQ(steps.size(), 1u + 6u * 6u + models);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(StoryContent::Read(nullptr).characters.size(), 0u);
}

// A content folder an author made: the stories "TST01", "BRK01" and "MIS01"; Tess tells the
// first but lacks her French clip, BRK's file is broken and MIS has none.
class AuthoredContentTest : public StoryFixture {
  protected:
    // The base constructor has already set the shipped content and the English preference; this
    // one replaces the content and adds the services the app scenes use.
    AuthoredContentTest() : folder(temp_.File("content")) {
        // Built by appending: GCC 12 at -O3 warns wrongly about "[" + a temporary string.
        std::string catalogue = "[";
        catalogue +=
            ContentFolder::Story("TST01", "Tess Square", "Tess, the guide", "38.7075", "-9.1364");
        catalogue += ",";
        catalogue += ContentFolder::Story("BRK01", "Broken Bridge", "Bea", "38.7", "-9.1");
        catalogue += ",";
        catalogue += ContentFolder::Story("MIS01", "Missing Mill", "Mo", "38.7", "-9.1");
        catalogue += "]";
        folder.Write("Catalogue/stories.json", catalogue);
        folder.Write("Characters/TST.json", ContentFolder::Character("TST", "Tess"));
        folder.WriteCharacterFiles("TST", "Hello, I am Tess.", 2.0);
        // The clip can only be removed after WriteCharacterFiles has created it.
        std::filesystem::remove(folder.Path("Narration/TST_fr.wav"));
        std::string broken = ContentFolder::Character("BRK", "Bea");
        // The cut starts at the comma before the key and is as long as the whole key and value, 31
        // characters, so what remains is still valid JSON that merely lacks the field. The literal
        // has to match what ContentFolder::Character writes: if the key is not found, erase
        // throws.
        broken.erase(broken.find(R"(,"sentences")"),
                     std::string(R"(,"sentences":"SubsLib/BRK.json")").size());
        folder.Write("Characters/BRK.json", broken);
        for (const char* id : {"TST01", "BRK01", "MIS01"}) {
            folder.WritePicture(std::string("Thumbnail/") + id + ".png");
        }
        for (const char* list : {"Tour", "Welcome"}) {
            // copy_file does not create directories, so the target must exist first; on the second
            // pass the call finds it there and does nothing.
            std::filesystem::create_directories(folder.Path("Subtitles"));
            std::filesystem::copy_file(
                std::string(WF_SOURCE_DIR) + "/content/Subtitles/" + list + ".json",
                folder.Path(std::string("Subtitles/") + list + ".json"));
        }
        // Frees the shipped ContentResources and points the engine at the new one, which content_
        // owns.
        UseContent(folder.Root());
        engine().GetServices().audio = &audio;
        engine().GetServices().gallery = &gallery;
        ar.LoadBuiltIn();
        ar.Attach(engine());
        // Spreads a load over several frames, which lets the test below sample the loading bar
        // between them.
        engine().SetSteppedLoading(true);
        engine().Touches().screenSize = {720, 1280};
        // The same coordinates as story TST01; the other two stories lie at 38.7, -9.1.
        location_.position = {38.7075f, -9.1364f};
        RegisterAppScenes(engine());
    }
    // Derived members are destroyed before the base class ones, so the engine is released here
    // while audio, gallery and ar still exist. The reset in the base destructor then finds nothing
    // left to do.
    ~AuthoredContentTest() override { engine_.reset(); }

    // The start scene, its first run done in English, with the list of stories.
    void ToTheList() {
        engine().LoadScene(0);
        StepFrames(1);
        ASSERT_TRUE(Press("Canvas/LanguagePanel/English"));
        ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
        StepSeconds(1);
    }

    ContentFolder folder;
    SilentAudioOutput audio;
    DesktopGallery gallery{temp_.File("pictures")};
    SimulatedAREngine ar;
};

TEST_F(AuthoredContentTest, ABrokenOrMissingFileIsOneErrorNamingItAndTheRestIsRead) {
    const StoryContent read = StoryContent::Read(content_.get());
    // BRK is dropped because a required field is gone, and MIS adds neither a character nor a
    // problem. Tess stays, since a missing clip costs only that clip.
    ASSERT_EQ(read.characters.size(), 1u);
    EXPECT_EQ(read.characters[0].file.id, "TST");
    EXPECT_EQ(read.problems,
              (std::vector<std::string>{
                  "Characters/BRK.json: sentences: is missing",
                  "Characters/TST.json: narration: the \"fr\" clip \"Narration/TST_fr.wav\" is "
                  "not in the content"}));
    EXPECT_NE(read.characters[0].clips[0], nullptr);
    // French has the fixed slot 3, and a missing clip leaves it null, so an index keeps its
    // language.
    EXPECT_EQ(read.characters[0].clips[3], nullptr);
}

TEST_F(AuthoredContentTest, ABrokenStoryCostsOnlyItsOwnCharacter) {
    // TST01 again, with a City of the wrong type: left out of the list, and with it only
    // what it alone would call for.
    std::string catalogue = "[";
    catalogue += ContentFolder::Story("TST01", "Tess Square", "Tess", "38.7075", "-9.1364");
    catalogue += R"(,{"StoryId": "BRK01", "City": 5}])";
    folder.Write("Catalogue/stories.json", catalogue);
    UseContent(folder.Root());
    const StoryContent read = StoryContent::Read(content_.get());
    ASSERT_EQ(read.characters.size(), 1u);
    EXPECT_EQ(read.characters[0].file.id, "TST");
    EXPECT_EQ(read.problems.size(), 1u);  // Tess's French clip
}

// A host that fetches each story's files as it opens has brought only the opened story's:
// the others' missing files are no problem then, the opened story's still are.
TEST_F(AuthoredContentTest, OnlyTheOpenedStorysMissingFilesAreProblems) {
    const std::string tessClip =
        "Characters/TST.json: narration: the \"fr\" clip \"Narration/TST_fr.wav\" is not in "
        "the content";
    EXPECT_EQ(StoryContent::Read(content_.get(), {}, "TST01").problems,
              (std::vector<std::string>{"Characters/BRK.json: sentences: is missing", tessClip}));
    // A character file that cannot be read is still one, whoever's story opens.
    EXPECT_EQ(StoryContent::Read(content_.get(), {}, "MIS01").problems,
              std::vector<std::string>{"Characters/BRK.json: sentences: is missing"});
}

class RecordingFetch : public ContentFetch {
  public:
    float Fetch(int) override { return 1.0f; }
    void FetchOnly(const std::vector<std::string>& files) override { only.push_back(files); }
    std::vector<std::vector<std::string>> only;
};

// The open control names the story's files to the fetch before the loading screen asks
// for them: the character's clips and sentence file, sorted, and nothing of the others'.
TEST_F(AuthoredContentTest, OpeningAStoryFetchesOnlyItsFiles) {
    RecordingFetch fetch;
    engine().ProvideService<ContentFetch>(&fetch);
    ASSERT_NO_FATAL_FAILURE(ToTheList());
    ASSERT_TRUE(Press("Canvas/Stories/List/TST01/Open"));
    EXPECT_EQ(fetch.only,
              (std::vector<std::vector<std::string>>{
                  {"Narration/TST_en.wav", "Narration/TST_es.wav", "Narration/TST_fr.wav",
                   "Narration/TST_pt.wav", "SubsLib/TST.json"}}));
    for (int frame = 0; frame < 30 && engine().CurrentSceneName() != "Story"; ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(engine().CurrentSceneName(), "Story");
}

// The new story is listed, opens through the loading screen (whose bar shows the reading
// step by step) and its character tells it; the broken file costs only its character.
TEST_F(AuthoredContentTest, ANewStoryAndCharacterMadeOfFilesAloneOpenAndTalk) {
    ASSERT_NO_FATAL_FAILURE(ToTheList());
    SceneObject& card = Object("Canvas/Stories/List").Child(0);
    EXPECT_EQ(card.Name(), "TST01");
    EXPECT_EQ(Text("Canvas/Stories/List/TST01/StoryName"), "Tess Square");
    ASSERT_TRUE(Press("Canvas/Stories/List/TST01/Open"));

    std::vector<float> bar;
    for (int frame = 0; frame < 30 && engine().CurrentSceneName() != "Story"; ++frame) {
        if (auto* screen = engine().FindFirst<LoadingScreenBarSystem>(true)) {
            bar.push_back(screen->bar->LocalScale().x);
        }
        StepFrames(1);
    }
    ASSERT_EQ(engine().CurrentSceneName(), "Story");
    // Between empty and full the bar shows the reading's steps, in order.
    std::vector<float> between;
    for (float b : bar) {
        if (b > 0.0f && b < 0.9f && (between.empty() || b != between.back())) {
            between.push_back(b);
        }
    }
    EXPECT_GE(between.size(), 4u) << ::testing::PrintToString(bar);
    EXPECT_TRUE(std::is_sorted(between.begin(), between.end()));
    EXPECT_EQ(log().Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "Characters/BRK.json: sentences: is missing",
                  "Characters/TST.json: narration: the \"fr\" clip \"Narration/TST_fr.wav\" is "
                  "not in the content"}));

    StepFrames(1);
    EXPECT_TRUE(Object("Characters/TST").ShownSelf());
    EXPECT_EQ(Text("Canvas/Characters/TST/Talk/Label"), "\xE2\x96\xB6  Tess");
    ASSERT_TRUE(Press("Canvas/Characters/TST/Talk"));
    EXPECT_EQ(audio.PlayingClips(), std::vector<std::string>{"TST_en"});
    EXPECT_EQ(Text("Canvas/Subtitles"), "Hello, I am Tess.");
    ASSERT_TRUE(Press("Canvas/Characters/TST/Stop"));

    // Without her French clip Tess still shows her sentences; the manager says why she
    // is silent.
    Object("Canvas/AudioLanguage").RequireComponent<Dropdown>().Pick(3);
    ASSERT_TRUE(Press("Canvas/Characters/TST/Talk"));
    EXPECT_TRUE(audio.PlayingClips().empty());
    EXPECT_EQ(Text("Canvas/Subtitles"), "Hello, I am Tess.");
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 3u);
}

// Tess with a model and her stories' objects: one of them a broken file, which costs only
// that object.
TEST_F(AuthoredContentTest, ACharacterWithAModelIsDrawnFromItWithHerStorysObjectBeside) {
    std::string tess = ContentFolder::Character("TST", "Tess");
    tess.replace(tess.find(R"("narration")"), 0,
                 R"("model":"Models/TST.glb","objects":{"TST01":"Models/TST01.glb",)"
                 R"("TST02":"Models/TST02.glb"},)");
    folder.Write("Characters/TST.json", tess);
    folder.Write("Models/TST.glb", GlbBuilder::Character().Build());
    folder.Write("Models/TST01.glb", GlbBuilder::Object().Build());
    folder.Write("Models/TST02.glb", "glTF broken");

    std::vector<float> steps;
    const StoryContent read =
        StoryContent::Read(content_.get(), [&](float s) { steps.push_back(s); });
    ASSERT_EQ(read.characters.size(), 1u);
    EXPECT_NE(read.characters[0].model, nullptr);
    EXPECT_EQ(read.characters[0].objects.size(), 1u);
    EXPECT_EQ(read.characters[0].objects.count("TST01"), 1u);
    // The catalogue, two character files, the five files each names (the broken one's at
    // once) and a step per model.
    EXPECT_EQ(steps.size(), 1u + 2u + 1u + 5u + 3u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(read.problems.back(),
              "Characters/TST.json: objects: Model \"Models/TST02.glb\" is cut short: 11 bytes");

    ASSERT_NO_FATAL_FAILURE(ToTheList());
    ASSERT_TRUE(Press("Canvas/Stories/List/TST01/Open"));
    for (int frame = 0; frame < 30 && engine().CurrentSceneName() != "Story"; ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(engine().CurrentSceneName(), "Story");
    StepFrames(1);
    SceneObject& figure = Object("Characters/TST");
    EXPECT_TRUE(figure.ShownSelf());
    auto* animated = figure.GetComponent<AnimatedModel>();
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->parts.size(), 1u);
    EXPECT_EQ(figure.FindChild("Body"), nullptr);  // the figure gives way to the model
    SceneObject& object = Object("Story Model/Model");
    EXPECT_EQ(object.LocalPosition().x, CharacterFigures::kStoryModelOffset);
    EXPECT_NE(object.GetComponent<AnimatedModel>(), nullptr);
    // It stands and turns with the story object, as the characters do.
    Object("Story Object").SetWorldPosition({1.0f, -1.2f, 2.0f});
    StepFrames(1);
    EXPECT_EQ(Object("Story Model").WorldPosition(), glm::vec3(1.0f, -1.2f, 2.0f));
    EXPECT_FALSE(log().Contains(LogLevel::Warning,
                                "The model on \"Story Model/Model\" has no clip \"Idle\""));

    // Talking plays her clip "Talking"; the lip-sync follows her narration into the model.
    ASSERT_TRUE(Press("Canvas/Characters/TST/Talk"));
    StepFrames(2);
    EXPECT_EQ(animated->CurrentClip(), "Talking");
    EXPECT_EQ(figure.RequireComponent<LipSync>().model.Get(), animated);
    ASSERT_TRUE(Press("Canvas/Characters/TST/Stop"));
    StepFrames(2);
    EXPECT_EQ(animated->CurrentClip(), "Idle");
}

}  // namespace
}  // namespace wf::test
