#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/SceneLayouts.h"

namespace wf {

namespace {

using Align = UiRect::TextAlign;

template <typename Fn>
void At(SceneObject& parent, const char* path, Fn&& fn) {
    if (SceneObject* o = parent.FindPath(path)) {
        fn(*o);
    }
}

UiRect& Text(UiRect& rect, float size, Align align) {
    rect.fontSize = size;
    rect.textAlign = align;
    return rect;
}

}  // namespace

void LayOutStoryScene(Engine& engine, SceneObject& root) {
    (void)engine;
    SceneObject* canvasObject = root.FindChild("Canvas");
    if (canvasObject == nullptr) {
        return;
    }
    SceneObject& canvas = *canvasObject;
    // The story's card sits at the top, over the camera picture, leaving the middle free.
    At(canvas, "StoryCard", [](SceneObject& card) {
        UiRect& rect = UiRect::Row(card, 24, 204, 16);
        rect.background = {0.08f, 0.10f, 0.14f, 0.80f};
        rect.cornerRadius = 18.0f;
        At(card, "Thumbnail", [](SceneObject& o) {
            UiRect::TopLeft(o, {12, 12}, {180, 180}).cornerRadius = 12.0f;
        });
        At(card, "StoryName", [](SceneObject& o) {
            Text(UiRect::TopLeft(o, {204, 10}, {476, 52}), 32, Align::Left);
        });
        At(card, "CharacterName", [](SceneObject& o) {
            Text(UiRect::TopLeft(o, {204, 62}, {476, 40}), 24, Align::Left);
        });
        At(card, "Description", [](SceneObject& o) {
            UiRect::TopLeft(o, {204, 104}, {476, 92});
            for (const char* hidden : {"Title", "Character"}) {
                At(o, hidden, [](SceneObject& h) { UiRect::Place(h, {0, 0}, {0, 0}); });
            }
            At(o, "Text", [](SceneObject& t) { Text(UiRect::Fill(t), 20, Align::TopLeft); });
            At(o, "NoStory", [](SceneObject& t) { Text(UiRect::Fill(t), 22, Align::TopLeft); });
            At(o, "TalkButtons", [](SceneObject& t) {
                UiRect::Place(t, {0, 0}, {1, 0}, {0, -110}, {0, -10});
            });
        });
    });
    At(canvas, "Back", [](SceneObject& o) {
        Text(UiRect::Place(o, {0, 0}, {0, 0}, {24, 24}, {184, 104}), 30, Align::Center);
        // A control without a caption of its own gets an arrow, so that it reads as "back".
        if (o.GetComponentInChildren<TextLabel>() == nullptr) {
            o.AddChild("Label").AddComponent<TextLabel>("\xE2\x86\x90");
        }
    });
    At(canvas, "BackLoading", [](SceneObject& o) {
        Text(UiRect::Fill(o), 40, Align::Center).background = {0.06f, 0.07f, 0.10f, 0.97f};
    });
}

}  // namespace wf
