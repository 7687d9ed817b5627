/*
 * Builds the node description of a story card as plain data; the components it lists are functions
 * that run later, when the description is put onto an object. Describe lays down the common
 * children and the description panel, then adds the caller's own controls and bindings. The fixed
 * texts look for a shared text set at that later moment, so the set has to be on the card before
 * its children's functions run.
 */
#include "scenes/StoryCard.h"

#include "app/TextChangeSet.h"
#include "catalogue/ShowDescription.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "scenes/ScenePictures.h"

namespace wf {

namespace {

const UiText kNoStory{
    {"No story", "Sem história", "Sin historia", "Pas d'histoire", "Nessuna storia"}};

// The nearest set wins, starting with the object itself. The walk goes on past the card to the
// root, so a card without a set would use one on an ancestor.
TextChangeSet* CardTexts(SceneObject& object) {
    for (SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (auto* set = o->GetComponent<TextChangeSet>()) {
            return set;
        }
    }
    return nullptr;
}

// Binding paths start with the panel's own name, "Description/", although the bindings are
// declared on the panel itself; renaming the node means changing them too.
NodeDescription DescriptionPanel(std::string_view language, const StoryCard::Parts& parts) {
    return {
        .name = "Description",
        .hidden = parts.descriptionHidden,
        .components = {With<ShowDescription>()},
        .children = {{.name = "Title", .components = {PlainLabel()}},
                     {.name = "Character", .components = {PlainLabel()}},
                     {.name = "Text", .components = {PlainLabel()}},
                     {.name = "NoStory", .components = {StoryCard::FixedText(kNoStory, language)}},
                     {.name = "TalkButtons", .hidden = true, .children = parts.talkButtons}},
        .bindings = {Bind("Description/Title", &ShowDescription::title),
                     Bind("Description/Character", &ShowDescription::character),
                     Bind("Description/Text", &ShowDescription::description),
                     Bind("Description/NoStory", &ShowDescription::noStory),
                     Bind("Description/TalkButtons", &ShowDescription::talkButtons)}};
}

}  // namespace

std::function<void(SceneObject&)> StoryCard::FixedText(const UiText& text,
                                                       std::string_view language) {
    // The language is copied because the view may be gone when the function runs, while the text
    // is held by reference.
    return [&text, code = std::string(language)](SceneObject& object) {
        if (TextChangeSet* set = CardTexts(object)) {
            text.Attach(object, code, *set);
        } else {
            text.Attach(object, code);
        }
    };
}

NodeDescription StoryCard::Describe(std::string_view language, Parts parts) {
    NodeDescription card{
        .name = "StoryCard",
        .components = {With<StoryUISpawner>(
            [when = parts.thumbnailWhenShown](StoryUISpawner& s) { s.thumbnailWhenShown = when; })},
        .children = {{.name = "Thumbnail", .components = {With<ImageWidget>([](ImageWidget& image) {
                                               image.fallback = ScenePictures::Placeholder();
                                           })}},
                     {.name = "StoryName", .components = {PlainLabel()}},
                     {.name = "CharacterName", .components = {PlainLabel()}},
                     DescriptionPanel(language, parts)},
        .bindings = {Bind("Thumbnail", &StoryUISpawner::image),
                     Bind("StoryName", &StoryUISpawner::storyName),
                     Bind("CharacterName", &StoryUISpawner::characterName),
                     Bind("Description", &StoryUISpawner::description)}};
    // The count only reserves room. A list card with a place has 4 fixed texts: the no-story
    // notice, "Directions", "Open" and the out-of-reach notice; without a place, 2 remain.
    if (parts.sharedTexts > 0) {
        card.components.push_back([count = parts.sharedTexts](SceneObject& o) {
            o.AddComponent<TextChangeSet>().entries.reserve(count);
        });
    }
    // The caller's order is kept, after the common children.
    for (NodeDescription& child : parts.after) {
        card.children.push_back(std::move(child));
    }
    for (NodeBinding& binding : parts.bindings) {
        card.bindings.push_back(std::move(binding));
    }
    return card;
}

}  // namespace wf
