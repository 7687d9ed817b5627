#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneLayouts.h"

namespace wf {

namespace {

using layout::Align;
using layout::At;
using layout::Text;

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
        UiRect& rect = Text(UiRect::Fill(o), 40, Align::Center);
        rect.background = {0.06f, 0.07f, 0.10f, 0.97f};
        rect.sortOrder = 20;
    });

    // Narration: the two language dropdowns, then one row per character of the story.
    At(canvas, "AudioLanguage", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {16, 240}, {336, 64}), 24, Align::Left);
    });
    At(canvas, "SubsLanguage", [](SceneObject& o) {
        Text(UiRect::TopLeft(o, {368, 240}, {336, 64}), 24, Align::Left);
    });
    At(canvas, "Characters", [](SceneObject& o) {
        // A story has a character or two; more scroll within the rows' band.
        UiRect& rect = UiRect::Row(o, 316, 228, 16);
        rect.childLayout = UiRect::ChildLayout::Column;
        rect.spacing = 6.0f;
        rect.scrollable = true;
        for (const auto& slot : o.Children()) {
            UiRect::Stacked(*slot, 72.0f);
            At(*slot, "Element", [](SceneObject& e) {
                Text(UiRect::TopLeft(e, {0, 0}, {300, 72}), 26, Align::Left);
            });
            At(*slot, "Talk", [](SceneObject& b) {
                Text(UiRect::TopLeft(b, {316, 6}, {180, 60}), 26, Align::Center);
            });
            At(*slot, "Stop", [](SceneObject& b) {
                Text(UiRect::TopLeft(b, {508, 6}, {180, 60}), 26, Align::Center);
            });
        }
    });
    At(canvas, "Hint",
       [](SceneObject& o) { Text(UiRect::Row(o, 560, 50, 24), 26, Align::Center); });
    At(canvas, "TimelineSubtitle",
       [](SceneObject& o) { Text(UiRect::Row(o, 612, 60, 24), 28, Align::Center); });
    At(canvas, "Subtitles", [](SceneObject& o) {
        UiRect& rect =
            Text(UiRect::Place(o, {0, 0}, {1, 0}, {24, 300}, {-24, 404}), 30, Align::Center);
        rect.background = {0.0f, 0.0f, 0.0f, 0.55f};
        rect.cornerRadius = 12.0f;
    });
    At(canvas, "Tour", [](SceneObject& o) {
        UiRect::Place(o, {0, 0}, {1, 0}, {16, 416}, {-16, 540});
        At(o, "Language", [](SceneObject& d) {
            Text(UiRect::TopLeft(d, {0, 0}, {220, 56}), 22, Align::Left);
        });
        At(o, "On", [](SceneObject& b) {
            Text(UiRect::TopLeft(b, {232, 0}, {220, 56}), 22, Align::Center);
        });
        At(o, "Off", [](SceneObject& b) {
            Text(UiRect::TopLeft(b, {464, 0}, {224, 56}), 22, Align::Center);
        });
        At(o, "Box", [](SceneObject& l) {
            Text(UiRect::TopLeft(l, {0, 62}, {688, 60}), 26, Align::Center);
        });
    });
    At(canvas, "Spinner", [](SceneObject& o) {
        UiRect::Place(o, {1, 0}, {1, 0}, {-88, 208}, {-24, 272});
    });
    At(canvas, "CountdownPanel", [](SceneObject& o) {
        UiRect& rect = UiRect::Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {-160, -120}, {160, 120});
        rect.background = {0.0f, 0.0f, 0.0f, 0.7f};
        rect.cornerRadius = 24.0f;
        rect.sortOrder = 10;
        At(o, "Counter", [](SceneObject& c) { Text(UiRect::Fill(c), 120, Align::Center); });
    });

    // The controls along the bottom, in two rows under the thumb.
    struct Place {
        const char* name;
        float x0, y0, x1, y1;
    };
    for (const Place& p :
         {Place{"RelocateButton", 16, 120, 236, 196}, Place{"RotateButton", 250, 120, 470, 196},
          Place{"DiagnosticsButton", 484, 120, 704, 196}, Place{"Screenshot", 200, 24, 360, 104},
          Place{"Countdown", 376, 24, 536, 104}, Place{"HideControls", 552, 24, 696, 104}}) {
        At(canvas, p.name, [&p](SceneObject& o) {
            Text(UiRect::Place(o, {0, 0}, {0, 0}, {p.x0, p.y0}, {p.x1, p.y1}), 26, Align::Center);
        });
    }
    // The diagnostic texts sit just above the controls, clear of the narration.
    At(canvas, "Diagnostics", [](SceneObject& o) {
        UiRect& rect = UiRect::Place(o, {0, 0}, {1, 0}, {16, 204}, {-16, 296});
        rect.background = {0.0f, 0.0f, 0.0f, 0.6f};
        rect.cornerRadius = 12.0f;
        At(o, "ImageStatus", [](SceneObject& l) {
            Text(UiRect::TopLeft(l, {0, 0}, {440, 92}), 20, Align::TopLeft);
        });
        At(o, "SurfaceStatus", [](SceneObject& l) {
            Text(UiRect::TopLeft(l, {440, 0}, {248, 92}), 20, Align::TopLeft);
        });
    });
}

}  // namespace wf
