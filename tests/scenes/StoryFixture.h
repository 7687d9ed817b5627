#pragma once

#include <memory>
#include <string>

#include "backends/ContentResources.h"
#include "catalogue/JSONImporter.h"
#include "catalogue/StorySceneData.h"
#include "scenes/StoryContent.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {

// The scene fixture with a content folder (the shipped one unless a test gives another),
// the language preference at English and a helper that hands a story to the story scene
// as a card's open control would.
class StoryFixture : public SceneFixture {
  protected:
    StoryFixture() {
        UseContent(std::string(WF_SOURCE_DIR) + "/content");
        prefs_.SetString("Language", "en");
    }
    ~StoryFixture() override { engine_.reset(); }

    void UseContent(const std::string& root) {
        content_ = std::make_unique<ContentResources>(root);
        engine().GetServices().resources = content_.get();
    }

    // Puts the catalogue's story `id` into a carrier kept across scene changes.
    void CarryStory(const std::string& id) {
        for (const auto& story :
             JSONImporter::ImportStoriesList(content_->LoadText(StoryContent::kCatalogue))) {
            if (story->StoryId == id) {
                auto carrier = SceneObject::Make("StorySceneData");
                carrier->AddComponent<StorySceneData>().story = story;
                engine().PersistentRoot().AddChild(std::move(carrier));
                return;
            }
        }
        ADD_FAILURE() << "no story " << id << " in the catalogue";
    }

    std::unique_ptr<ContentResources> content_;
};

}  // namespace wf::test
