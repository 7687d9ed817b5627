/*
 * Runs the start scene's two story lists, and the story scene that a card opens, from registered
 * scene builders with frames stepped by hand. A test first sets the location, language and
 * resources, then loads scene 0, because the lists take these in as they are built and updated.
 * Pressing a card's open control asks for scene 1, which comes in a frame later, while a
 * StorySceneData object carries the choice across. One fixture works on the shipped content and
 * counts how often each scene is built; the other writes a catalogue of its own to a temporary
 * folder to reach the notices and the missing picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "catalogue/StoriesList.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryContent.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

// The start scene's stories part and the story scene's selection part with the shipped
// content, driven through their controls as a user (or a run script) would.
class StartSceneTest : public test::SceneFixture {
  protected:
    // The builders given to RegisterScene run at each load of their scene, not here, so the two
    // counters tell how often a scene was really built. The services hold a bare pointer to
    // content_, which has to stay alive as long as the engine does.
    StartSceneTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        prefs_.SetString("Language", "en");
        engine().RegisterScene(0, "Start", [this](Engine& e, SceneObject& root) {
            ++startBuilds_;
            root.AddChild("Canvas");
            AddStoriesList(e, root);
        });
        engine().RegisterScene(1, "Story", [this](Engine& e, SceneObject& root) {
            ++storyBuilds_;
            root.AddChild("Canvas");
            AddStorySelection(e, root, StoryContent::ForScene(e));
        });
    }
    // The engine belongs to the base class and would outlive content_, which is destroyed first as
    // a member of this class. Ending the engine here keeps its scene objects from reaching
    // resources that are gone.
    ~StartSceneTest() override { engine_.reset(); }

    // LoadScene is a request; the scene is built at the start of the next frame, so one step is
    // needed before Object can find anything in it.
    void LoadStart() {
        engine().LoadScene(0);
        StepFrames(1);
    }
    // Returns the names in child order, which is the order of the list, so tests can compare
    // orderings as well as contents. A card already destroyed can still be among the children and
    // is skipped.
    std::vector<std::string> Cards(const std::string& list) {
        std::vector<std::string> ids;
        for (const auto& card : Object(list).Children()) {
            if (!card->Destroyed()) {
                ids.push_back(card->Name());
            }
        }
        return ids;
    }
    // A character counts when its parents are shown too, not merely when its own flag is on.
    std::vector<std::string> ShownCharacters() {
        std::vector<std::string> out;
        for (const auto& c : Object("Characters").Children()) {
            if (c->ShownInHierarchy()) {
                out.push_back(c->Name());
            }
        }
        return out;
    }

    ContentResources content_;
    int startBuilds_ = 0;
    int storyBuilds_ = 0;
};

// The stories with a place, in catalogue order. EVR01 and EVR02 are absent because they go to the
// list for everywhere. The order holds for the cards as long as no position has sorted them.
const std::vector<std::string> kPlaced = {"LIS01", "LIS02", "LIS03", "POR01", "POR02",
                                          "ROM01", "ROM02", "PAR01", "PAR02", "MAD01"};

TEST_F(StartSceneTest, ListsEveryStoryAsACardBeforeAPositionIsKnown) {
    // Without a position there is no distance to sort by, so the cards keep the order of the
    // catalogue and their distance text reads "No GPS".
    location_.enabledByUser = false;
    prefs_.SetString("Language", "pt");
    LoadStart();
    StepFrames(2);
    EXPECT_EQ(Cards("Canvas/Stories/List"), kPlaced);
    EXPECT_EQ(Cards("Canvas/Stories/Everywhere"), (std::vector<std::string>{"EVR01", "EVR02"}));

    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/StoryName"), "Torre de Belém");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/CharacterName"), "Vasco, o velho marinheiro");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Distance"), "No GPS");
    EXPECT_TRUE(Object("Canvas/Stories/List/LIS01/OutOfReach").ShownInHierarchy());
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Description/Title"), "Torre de Belém");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Open/Label"), "Abrir");
    // Asking for the shown picture is what makes the card look for its thumbnail, so this check
    // also does the first look.
    EXPECT_NE(Object("Canvas/Stories/List/LIS01/Thumbnail").RequireComponent<ImageWidget>().Shown(),
              nullptr);
    EXPECT_EQ(Text("Canvas/Stories/Everywhere/EVR02/StoryName"), "O Mapa do Viajante");
    // A story for everywhere has no place to measure to, so its card has no distance label at all,
    // rather than an empty one.
    EXPECT_EQ(Object("Canvas/Stories/Everywhere/EVR02").FindChild("Distance"), nullptr);

    // The loading screen is built together with the scene and kept hidden, so it can be shown in
    // the very frame a story is opened.
    SceneObject& loading = Object("Canvas/LoadingScreen");
    EXPECT_FALSE(loading.ShownSelf());
    EXPECT_NE(loading.FindPath("VignetteEfect")->GetComponent<ImageWidget>(), nullptr);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(StartSceneTest, OrdersNearestFirstOnceThePositionIsKnownAndLinksDirections) {
    // LIS03 is placed at this very point, which is why it comes first with "0.00 km" and is the
    // one within reach.
    location_.position = {38.7075f, -9.1364f};  // Praça do Comércio
    LoadStart();
    StepFrames(2);
    const auto cards = Cards("Canvas/Stories/List");
    ASSERT_EQ(cards.size(), kPlaced.size());
    // The first four are enough to show the sorting: LIS01 to LIS03 come out reversed from
    // catalogue order, and the nearest story of another city follows them.
    EXPECT_EQ(std::vector<std::string>(cards.begin(), cards.begin() + 4),
              (std::vector<std::string>{"LIS03", "LIS02", "LIS01", "POR01"}));
    EXPECT_EQ(Text("Canvas/Stories/List/LIS03/Distance"), "0.00 km");
    EXPECT_FALSE(Object("Canvas/Stories/List/LIS03/OutOfReach").ShownInHierarchy());
    EXPECT_TRUE(Object("Canvas/Stories/List/LIS02/OutOfReach").ShownInHierarchy());

    EXPECT_TRUE(Press("Canvas/Stories/List/LIS01/Directions"));
    ASSERT_EQ(links_.opened.size(), 1u);
    // The user's position comes first and the story's second, each number with four decimals, so
    // the last one keeps its trailing zero.
    EXPECT_EQ(links_.opened[0], "https://www.google.com/maps/dir/38.7075,-9.1364/38.6916,-9.2160");
}

TEST_F(StartSceneTest, OpeningAStoryChangesToTheStorySceneOnceWithThatStory) {
    LoadStart();
    StepFrames(2);
    // Taken once the start scene is in, so that its own load is not counted and opening the story
    // must add exactly one.
    const uint64_t changes = engine().SceneChangeCount();
    EXPECT_TRUE(Press("Canvas/Stories/List/ROM01/Open"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "loadROM01"));
    // One frame would bring the story scene in; the further ones give a mistaken second change
    // time to show up in the count.
    StepFrames(3);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Story selected ROM01"));
    // The character's name is the story's id without its number: ROM01 is told by ROM.
    EXPECT_EQ(ShownCharacters(), std::vector<std::string>{"ROM"});
    EXPECT_EQ(Text("Canvas/StoryCard/StoryName"), "Colosseum");
    EXPECT_EQ(Text("Canvas/StoryCard/Description/Text").substr(0, 8), "Hear the");
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// The loading screen stays up until the story scene replaces the start scene.
TEST_F(StartSceneTest, TheLoadingScreenShowsUntilTheStorySceneIsIn) {
    bool read = false;
    // Stands in for the reading done ahead of scene 1: it notes that it was given resources which
    // hold a known thumbnail. The empty value it returns means nothing read ahead is handed to the
    // scene. It writes to a local variable, so it has to finish before the test returns.
    engine().SetScenePreload(1, [&read](const Resources* r, const std::function<void(float)>&) {
        read = r != nullptr && r->Exists("Thumbnail/LIS01");
        return std::any{};
    });
    LoadStart();
    StepFrames(1);
    EXPECT_TRUE(Press("Canvas/Stories/List/LIS02/Open"));
    // Pressed in this frame's input phase; the scene comes in at the start of the next.
    EXPECT_TRUE(Object("Canvas/LoadingScreen").ShownInHierarchy());
    const auto load = engine().PendingSceneLoad();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->BuildIndex(), 1);
    // Activation is already allowed, so nothing but the reading holds the story scene back.
    EXPECT_TRUE(load->AllowActivation());
    // Even with the reading finished the scene is not built on the spot: the build count stays 0
    // here and becomes 1 in the next frame.
    load->WaitForReading();
    EXPECT_EQ(storyBuilds_, 0);
    StepFrames(1);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_TRUE(read);
}

// Back in the start scene the earlier carrier is ended, so the next story is the one that
// reaches the story scene.
TEST_F(StartSceneTest, ReturningAndOpeningAnotherStoryKeepsOneCarrierWithTheLastChoice) {
    LoadStart();
    StepFrames(2);
    Press("Canvas/Stories/List/LIS01/Open");
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(Press("Canvas/Back"));
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 0);
    // Going back builds the start scene afresh, giving two builds in all, so its cards and their
    // open controls are new objects.
    EXPECT_EQ(startBuilds_, 2);
    // The carrier survives scene changes, so each visit to the start scene could add another. With
    // two of them, the story scene might pick up the earlier choice.
    EXPECT_EQ(engine().FindAll<StorySceneData>(true).size(), 1u);

    Press("Canvas/Stories/List/PAR02/Open");
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_EQ(storyBuilds_, 2);
    const auto carriers = engine().FindAll<StorySceneData>(true);
    ASSERT_EQ(carriers.size(), 1u);
    // Checks the carrier itself; the lines below check that the scene was built from it and not
    // from LIS01, the first choice.
    EXPECT_EQ(carriers[0]->story->StoryId, "PAR02");
    EXPECT_EQ(ShownCharacters(), std::vector<std::string>{"PAR"});
    EXPECT_EQ(Text("Canvas/StoryCard/StoryName"), "Notre-Dame");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Story selected PAR02"));
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// The shipped content through a wrapper that counts the catalogue's reads.
class CountingResources : public Resources {
  public:
    // Keeps a reference, not a copy, so the wrapped resources must outlive this object. The
    // counters are mutable because the reading methods they count are const.
    explicit CountingResources(const Resources& inner) : inner_(inner) {}
    bool Exists(const std::string& path) const override { return inner_.Exists(path); }
    std::string LoadText(const std::string& path) const override {
        ++textReads;
        return inner_.LoadText(path);
    }
    PicturePtr LoadPicture(const std::string& path) const override {
        ++pictureReads;
        return inner_.LoadPicture(path);
    }
    AudioClipPtr LoadAudioClip(const std::string& path) const override {
        return inner_.LoadAudioClip(path);
    }
    std::string Root() const override { return inner_.Root(); }
    mutable int textReads = 0;
    mutable int pictureReads = 0;

  private:
    const Resources& inner_;
};

// Both lists show parts of one catalogue, read and imported once; with stories to show,
// neither notice is.
TEST_F(StartSceneTest, BothListsShareOneReadingOfTheCatalogue) {
    CountingResources counting(content_);
    // Must come before the scene is loaded, since the catalogue is read during the load and would
    // otherwise go uncounted.
    engine().GetServices().resources = &counting;
    location_.enabledByUser = false;  // the cards stay in catalogue order
    LoadStart();
    StepFrames(1);
    // The two lists are filled from the same text, so a second read would mean that each had
    // imported the catalogue for itself.
    EXPECT_EQ(counting.textReads, 1);
    EXPECT_EQ(Cards("Canvas/Stories/List"), kPlaced);
    EXPECT_EQ(Cards("Canvas/Stories/Everywhere"), (std::vector<std::string>{"EVR01", "EVR02"}));
    EXPECT_FALSE(Object("Canvas/Stories/CatalogueUnreadable").ShownSelf());
    EXPECT_FALSE(Object("Canvas/Stories/CatalogueEmpty").ShownSelf());
    // The engine lives on until the fixture is destroyed, while the counting wrapper ends with
    // this test, so the services must point at content_ again.
    engine().GetServices().resources = &content_;
}

// A card's thumbnail is looked for when the card is first drawn (the renderer asks its
// image what it shows), not when the list makes it; its log line comes as it always did.
TEST_F(StartSceneTest, ThumbnailsAreLookedForWhenACardIsFirstDrawn) {
    CountingResources counting(content_);
    engine().GetServices().resources = &counting;
    location_.enabledByUser = false;
    LoadStart();
    StepFrames(1);
    // Stepping frames here draws nothing, so no image has been asked for its picture yet and the
    // count must still be 0.
    EXPECT_EQ(counting.pictureReads, 0);
    // The line is logged when the card is made, although no picture has been read at that point.
    EXPECT_EQ(log().Count(LogLevel::Info, "Thumbnail/LIS01"), 1u);
    const auto& image =
        Object("Canvas/Stories/List/LIS01/Thumbnail").RequireComponent<ImageWidget>();
    ASSERT_NE(image.Shown(), nullptr);
    EXPECT_EQ(image.Shown()->name, "LIS01");
    // Shown() has been called twice by now, so a single read proves that the picture found first
    // is reused.
    EXPECT_EQ(counting.pictureReads, 1) << "looked for once, then kept";
    engine().GetServices().resources = &content_;
}

// The start scene over a content folder of the test's own: a catalogue that cannot be
// read, or holds no story, says so on the scene in the app's language, in place of cards.
class StartSceneCatalogueTest : public test::SceneFixture {
  protected:
    // ContentFolder runs while content_ is being initialised. That works because temp_ belongs to
    // the base class, which is complete by then, and it means the folder exists before the
    // resources are pointed at it.
    StartSceneCatalogueTest() : content_(ContentFolder()) {
        engine().GetServices().resources = &content_;
        engine().RegisterScene(0, "Start", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddStoriesList(e, root);
        });
    }
    ~StartSceneCatalogueTest() override { engine_.reset(); }
    std::string ContentFolder() {
        std::filesystem::create_directories(temp_.Path() + "/content/Catalogue");
        return temp_.Path() + "/content";
    }
    std::string CatalogueFile() const { return temp_.Path() + "/content/Catalogue/stories.json"; }
    // Replaces the whole settings file. The code goes into the JSON unescaped, so it must be a
    // plain one such as "pt". A scene already running takes up the new language on a following
    // frame.
    void WriteSettingsLanguage(const std::string& code) {
        files_.WriteText(SettingsFile::PathIn(files_), R"({"WatchedTutorial":1,"Language":")" +
                                                           code + R"(","SelectedLanguage":0})");
    }
    size_t CardCount() {
        return Object("Canvas/Stories/List").ChildCount() +
               Object("Canvas/Stories/Everywhere").ChildCount();
    }
    ContentResources content_;
};

TEST_F(StartSceneCatalogueTest, AnUnreadableOrEmptyCatalogueShowsANoticeInTheLanguage) {
    // One row per state of the catalogue. The languages differ from row to row, so that the text
    // also proves the notice was translated and not left over from the row before.
    struct Case {
        const char* what;
        std::optional<std::string> catalogue;  // none: no file
        uintmax_t sparseBytes;                 // a file of this size, of zeros, instead
        const char* language;
        const char* shown;  // the notice shown, or nullptr for none
        const char* text;
        const char* error;  // a part of the error line, or nullptr for none
    };
    // One byte over the limit, that is 268435457 bytes, the smallest size that must be refused.
    const uintmax_t tooBig = ContentResources::kMaxCatalogueBytes + 1;
    const Case cases[] = {
        {"missing", std::nullopt, 0, "pt", "CatalogueUnreadable",
         "Não foi possível carregar as histórias", "was not found"},
        {"broken", std::string(R"([{"StoryId":"A",)"), 0, "fr", "CatalogueUnreadable",
         "Impossible de charger les histoires", "\"Catalogue/stories\""},
        {"too big", std::nullopt, tooBig, "it", "CatalogueUnreadable",
         "Impossibile caricare le storie", "more than the 268435456"},
        {"empty", std::string("[]"), 0, "es", "CatalogueEmpty", "Todavía no hay historias",
         nullptr},
        {"only everywhere", test::Catalogue({test::StoryJson("E", "", "", "Everywhere")}), 0, "en",
         nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one path, so the file of the row before has to go first; otherwise "too
        // big" would not start from a clean state. Removing a file that is not there is no error,
        // which the first row relies on.
        std::filesystem::remove(CatalogueFile());
        if (c.catalogue) {
            // The stream is a temporary that closes at the end of this statement, so the text is
            // on disk before the scene is loaded.
            std::ofstream(CatalogueFile()) << *c.catalogue;
        } else if (c.sparseBytes != 0) {
            // resize_file needs an existing file, so an empty one is made first. Growing it fills
            // it with zeros without the test having to write that much data.
            std::ofstream(CatalogueFile()).close();
            std::filesystem::resize_file(CatalogueFile(), c.sparseBytes);
        }
        WriteSettingsLanguage(c.language);
        // The log runs on across the rows; clearing it leaves just the errors of this load to be
        // counted below.
        log().Clear();
        engine().LoadScene(0);
        StepFrames(2);
        // Both notices are checked in every row, so showing the right one together with the other
        // fails as well.
        for (const char* notice : {"CatalogueUnreadable", "CatalogueEmpty"}) {
            SceneObject& o = Object(std::string("Canvas/Stories/") + notice);
            const bool expected = c.shown != nullptr && std::string(c.shown) == notice;
            EXPECT_EQ(o.ShownInHierarchy(), expected) << notice;
            if (expected) {
                EXPECT_EQ(o.RequireComponent<TextLabel>().text, c.text);
            }
        }
        const auto errors = log().Messages(LogLevel::Error);
        // A catalogue that reads well but holds no story is not an error: the notice is shown and
        // the log stays empty.
        if (c.error == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            // Each list says why it has no cards.
            ASSERT_EQ(errors.size(), 2u);
            // The list named "List" reports first. The second error is counted but its text is not
            // compared.
            EXPECT_NE(errors[0].find("Stories list \"List\" could not import"), std::string::npos)
                << errors[0];
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_EQ(CardCount(), 0u);
        }
    }
}

// A thumbnail that was missing when its card was drawn is looked for again when the card
// is next drawn after a re-ordering (it may have been installed since).
TEST_F(StartSceneCatalogueTest, AMissingThumbnailIsLookedForAgainAfterAReordering) {
    std::ofstream(CatalogueFile()) << test::Catalogue({test::StoryJson("A", "38.7", "-9.1")});
    engine().LoadScene(0);
    StepFrames(1);
    const auto& image = Object("Canvas/Stories/List/A/Thumbnail").RequireComponent<ImageWidget>();
    // This call makes the first look, which fails and leaves the fallback. Without it the picture
    // written below would be found on a first look and the test would prove nothing about looking
    // again.
    EXPECT_EQ(image.Shown(), image.fallback) << "no thumbnail yet";

    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.format = PixelFormat::RGB24;
    // Two by two pixels of three bytes each make 12 bytes, all of the same grey.
    picture.bytes.assign(12, 128);
    std::filesystem::create_directories(temp_.Path() + "/content/Thumbnail");
    // Binary mode keeps the PNG's bytes from being changed as line endings on some platforms.
    std::ofstream(temp_.Path() + "/content/Thumbnail/A.png", std::ios::binary)
        << DesktopGallery::EncodePng(picture);
    auto& list = Object("Canvas/Stories/List").RequireComponent<StoriesList>();
    // Called directly instead of moving the simulated position, so the re-ordering happens at
    // once. With a single card the order cannot change, yet the card must still look for its
    // picture again.
    list.OrderByLocation({38.7f, -9.1f});
    // One line from making the card and one from the re-ordering.
    EXPECT_EQ(log().Count(LogLevel::Info, "Thumbnail/A"), 2u);
    ASSERT_NE(image.Shown(), image.fallback);
    EXPECT_EQ(image.Shown()->name, "A");
}

// The notice follows a change of language as every fixed text does.
TEST_F(StartSceneCatalogueTest, TheNoticeFollowsAChangeOfLanguage) {
    std::ofstream(CatalogueFile()) << "[]";
    WriteSettingsLanguage("pt");
    engine().LoadScene(0);
    StepFrames(2);
    // A reference to the label's own text, not a copy. The scene is not loaded again, so the last
    // check sees what this same label holds after the change.
    const std::string& text =
        Object("Canvas/Stories/CatalogueEmpty").RequireComponent<TextLabel>().text;
    EXPECT_EQ(text, "Ainda não há histórias");
    // Changing the settings file is the whole trigger; the next frame must notice it and rewrite
    // the label.
    WriteSettingsLanguage("en");
    StepFrames(1);
    EXPECT_EQ(text, "There are no stories yet");
}

}  // namespace
}  // namespace wf
