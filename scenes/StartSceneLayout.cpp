#include "catalogue/StoriesList.h"
#include "platform/SceneObject.h"
#include "platform/UiRect.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneLayouts.h"

namespace wf {

namespace {

using layout::Align;
using layout::At;
using layout::Text;

constexpr glm::vec4 kCardColor{0.11f, 0.13f, 0.18f, 0.94f};
constexpr glm::vec4 kPanelColor{0.06f, 0.07f, 0.10f, 0.97f};
constexpr float kCardHeight = 300.0f;

// The stories list's card: thumbnail on the left, texts beside it, controls under them,
// the description along the bottom and the out-of-reach veil over everything.
void LayOutCard(SceneObject& card) {
    UiRect& rect = UiRect::Stacked(card, kCardHeight);
    rect.background = kCardColor;
    rect.cornerRadius = 18.0f;
    At(card, "Thumbnail", [](SceneObject& o) {
        UiRect::TopLeft(o, {16, 16}, {180, 180}).cornerRadius = 12.0f;
    });
    At(card, "StoryName", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {212, 14}, {460, 56}), 34, Align::Left);
    });
    At(card, "CharacterName", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {212, 70}, {460, 42}), 26, Align::Left);
    });
    At(card, "Distance", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {212, 112}, {460, 40}), 24, Align::Left);
    });
    At(card, "Directions", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {212, 154}, {210, 52}), 24, Align::Center);
    });
    At(card, "Open", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {440, 154}, {232, 52}), 26, Align::Center);
    });
    At(card, "Description", [](SceneObject& o) {
        UiRect::TopLeft(o, {16, 208}, {656, 80});
        // The card shows the name and character above; the panel adds the description.
        for (const char* hidden : {"Title", "Character"}) {
            At(o, hidden, [](SceneObject& h) { UiRect::Place(h, {0, 0}, {0, 0}); });
        }
        At(o, "Text", [](SceneObject& t) { Text(UiRect::Fill(t), 22, Align::TopLeft); });
        At(o, "NoStory", [](SceneObject& t) { Text(UiRect::Fill(t), 22, Align::TopLeft); });
        At(o, "TalkButtons", [](SceneObject& t) { UiRect::Place(t, {0, 0}, {0, 0}); });
    });
    At(card, "OutOfReach", [](SceneObject& o) {
        UiRect& veil = UiRect::Fill(o);
        veil.background = {0.0f, 0.0f, 0.0f, 0.58f};
        veil.cornerRadius = 18.0f;
        // The notice sits on a pill of its own, over the description it covers.
        At(o, "Label", [](SceneObject& l) {
            UiRect& notice = Text(UiRect::Row(l, 224, 60, 110), 26, Align::Center);
            notice.background = {0.05f, 0.05f, 0.07f, 0.92f};
            notice.cornerRadius = 30.0f;
        });
    });
}

void LayOutList(SceneObject& list) {
    UiRect& rect = UiRect::Stacked(list, 0.0f);
    rect.childLayout = UiRect::ChildLayout::Column;
    rect.fitContent = true;
    rect.spacing = 16.0f;
    if (auto* stories = list.GetComponent<StoriesList>();
        stories != nullptr && stories->storyTemplate) {
        stories->storyTemplate = [make = stories->storyTemplate] {
            auto card = make();
            if (card) {
                LayOutCard(*card);
            }
            return card;
        };
    }
}

}  // namespace

void LayOutStartScene(Engine& engine, SceneObject& root) {
    (void)engine;
    SceneObject* canvasObject = root.FindChild("Canvas");
    if (canvasObject == nullptr) {
        return;
    }
    SceneObject& canvas = *canvasObject;
    At(canvas, "Title",
       [](SceneObject& o) { Text(UiRect::Row(o, 36, 84, 24), 44, Align::Center); });
    At(canvas, "LanguageDropdown",
       [](SceneObject& o) { Text(UiRect::Row(o, 132, 68, 190), 28, Align::Left); });
    At(canvas, "TutorialButton",
       [](SceneObject& o) { Text(UiRect::Row(o, 214, 64, 210), 28, Align::Center); });

    At(canvas, "Stories", [](SceneObject& o) {
        UiRect& rect = UiRect::Place(o, {0, 0}, {1, 1}, {16, 16}, {-16, -300});
        rect.childLayout = UiRect::ChildLayout::Column;
        rect.scrollable = true;
        rect.spacing = 16.0f;
        At(o, "List", LayOutList);
        At(o, "Everywhere", LayOutList);
    });

    At(canvas, "LanguagePanel", [](SceneObject& o) {
        UiRect& panel = UiRect::Fill(o);
        panel.background = kPanelColor;
        panel.sortOrder = 10;
        At(o, "Prompt",
           [](SceneObject& p) { Text(UiRect::Row(p, 200, 90, 40), 40, Align::Center); });
        float top = 330.0f;
        for (const char* name : {"English", "Portuguese", "Spanish", "French", "Italian"}) {
            At(o, name,
               [top](SceneObject& b) { Text(UiRect::Row(b, top, 90, 170), 34, Align::Center); });
            top += 112.0f;
        }
    });
    At(canvas, "TutorialPanel", [](SceneObject& o) {
        UiRect& panel = UiRect::Fill(o);
        panel.background = kPanelColor;
        panel.sortOrder = 10;
        At(o, "Text", [](SceneObject& t) { Text(UiRect::Row(t, 220, 480, 48), 34, Align::Top); });
        At(o, "Close",
           [](SceneObject& b) { Text(UiRect::Row(b, 760, 90, 210), 32, Align::Center); });
    });
    At(canvas, "LoadingScreen", [](SceneObject& o) {
        UiRect::Fill(o).sortOrder = 20;
        At(o, "Backgrounds", [](SceneObject& b) {
            UiRect::Fill(b);
            for (const auto& image : b.Children()) {
                UiRect::Fill(*image);
            }
        });
        At(o, "VignetteEfect", [](SceneObject& v) { UiRect::Fill(v); });
        At(o, "Title",
           [](SceneObject& t) { Text(UiRect::Row(t, 520, 80, 40), 36, Align::Center); });
        At(o, "Bar", [](SceneObject& b) { UiRect::Row(b, 620, 26, 80).pivot = {0.0f, 0.5f}; });
        At(o, "Percentage",
           [](SceneObject& p) { Text(UiRect::Row(p, 660, 56, 80), 30, Align::Center); });
    });
}

}  // namespace wf
