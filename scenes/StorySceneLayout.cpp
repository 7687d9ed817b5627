#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneInstantiator.h"
#include "scenes/SceneLayouts.h"
#include "scenes/SubtitlePlacement.h"

namespace wf {

namespace {

using namespace layout;

// Reference pixels of the story scene's bands, from the top and from the bottom of the
// screen. The middle between them is the AR view, kept free where the characters stand.
constexpr float kHeader = 88.0f;                      // back, the story's card, menu
constexpr float kGuideTop = kInset + kHeader + kGap;  // the guidance lines under the header
constexpr float kGuideLine = 56.0f;
constexpr float kBarHeight = 248.0f;  // the bottom bar: characters, photo, languages
constexpr float kControlRow = 96.0f;  // its row of play/stop controls and the photo
constexpr float kAboveBar = kBarHeight + kInset;
// Where the unit is the CSS pixel, the bar's controls are a thumb high (the languages grow
// to it too), and the bar holds them with its gaps, still under the subtitles' low place.
constexpr float kPhoneControlRow = 88.0f;
constexpr float kPhoneBarHeight = kInset + 2 * (kPhoneControlRow + kGap) + 32.0f;
constexpr float kSubtitleHeight = 116.0f;

// A round control in a corner of the header.
void HeaderControl(SceneObject& o, float fromLeft, float fromRight) {
    const bool left = fromRight < 0.0f;
    UiRect& rect = left
                       ? UiRect::Place(o, {0, 1}, {0, 1}, {fromLeft, -kInset - kHeader},
                                       {fromLeft + kHeader, -kInset})
                       : UiRect::Place(o, {1, 1}, {1, 1}, {-fromRight - kHeader, -kInset - kHeader},
                                       {-fromRight, -kInset});
    Surface(o, Text(rect, kTitle, Align::Center), kPanel, kHeader * 0.5f);
}

// A line of guidance over the view, with a pill behind it while it has text.
void GuideLine(SceneObject& o, float fromTop) {
    UiRect& rect = UiRect::Place(o, {0, 1}, {1, 1}, {2 * kInset, -fromTop - kGuideLine},
                                 {-2 * kInset, -fromTop});
    Text(rect, kSecondary, Align::Center);
    rect.background = glm::vec4(glm::vec3(kBackdrop), 0.0f);
    rect.cornerRadius = kGuideLine * 0.5f;
}

void LayOutCard(SceneObject& card) {
    UiRect& rect = UiRect::Place(card, {0, 1}, {1, 1}, {kInset + kHeader + kGap, -kInset - kHeader},
                                 {-kInset - kHeader - kGap, -kInset});
    rect.background = kPanel;
    rect.cornerRadius = 20.0f;
    rect.sortOrder = 5;  // its description opens over the guidance lines
    constexpr float kChevron = 52.0f;
    At(card, "Thumbnail", [](SceneObject& o) {
        UiRect::TopLeft(o, {12, 12}, {64, 64}).cornerRadius = 12.0f;
    });
    At(card, "StoryName", [](SceneObject& o) {
        Text(UiRect::Place(o, {0, 1}, {1, 1}, {88, -50}, {-kChevron, -8}), kBody, Align::Left);
    });
    At(card, "CharacterName", [](SceneObject& o) {
        Text(UiRect::Place(o, {0, 1}, {1, 1}, {88, -80}, {-kChevron, -48}), kCaption, Align::Left);
        if (auto* label = o.GetComponent<TextLabel>()) {
            label->color = kMuted;
        }
    });
    // The whole card opens and closes the description; its chevron sits at the right.
    At(card, "Toggle", [](SceneObject& o) {
        UiRect::Fill(o);
        At(o, "Label", [](SceneObject& l) {
            Text(UiRect::Place(l, {1, 0}, {1, 1}, {-kChevron, 0}, {-4, 0}), kBody, Align::Center);
        });
    });
    // The description opens below the header, across the screen. Where the unit is the
    // CSS pixel its controls are a thumb high, and the text keeps its gap above them.
    constexpr float kTalkRow = 64.0f;
    constexpr float kPhoneTalkRow = 88.0f;
    constexpr float kPhoneGrowth = kPhoneTalkRow - kTalkRow + 8.0f;
    At(card, "Description", [](SceneObject& o) {
        const float across = kHeader + kGap;
        UiRect& sheet = UiRect::Place(o, {0, 0}, {1, 0}, {-across, -kGap - 248}, {across, -kGap})
                            .OnPhone({-across, -kGap - 248 - kPhoneGrowth}, {across, -kGap});
        sheet.background = kSheet;
        sheet.cornerRadius = 20.0f;
        for (const char* hidden : {"Title", "Character"}) {
            At(o, hidden, [](SceneObject& h) { UiRect::Place(h, {0, 0}, {0, 0}); });
        }
        for (const char* text : {"Text", "NoStory"}) {
            At(o, text, [](SceneObject& t) {
                Text(UiRect::Place(t, {0, 0}, {1, 1}, {4, 96}, {-4, -8})
                         .OnPhone({4, 96 + kPhoneGrowth}, {-4, -8}),
                     kSecondary, Align::TopLeft);
            });
        }
        At(o, "TalkButtons", [](SceneObject& t) {
            UiRect::Place(t, {0, 0}, {1, 0}, {kGap, kGap}, {-kGap, kGap + kTalkRow})
                .OnPhone({kGap, kGap}, {-kGap, kGap + kPhoneTalkRow});
            At(t, "MoreAbout", [](SceneObject& b) {
                Surface(b, Text(UiRect::Fill(b), kSecondary, Align::Center), kAccent, 32.0f);
            });
        });
    });
}

// The menu of secondary controls: a column of its items under the header, at the right,
// over a scrim that covers the screen. Items that take turns (the tour's on and off) are
// shown one at a time, so only the shown one takes a row. The column scrolls where the
// screen is too short for it (a phone in landscape).
void LayOutMenu(SceneObject& menu) {
    constexpr float kItem = 72.0f;
    constexpr float kPhoneItem = 88.0f;  // a thumb high where the unit is the CSS pixel
    constexpr float kWidth = 400.0f;
    UiRect& column = UiRect::Fill(menu);
    column.background = {0.0f, 0.0f, 0.0f, 0.5f};
    column.sortOrder = 15;
    column.childLayout = UiRect::ChildLayout::Column;
    column.scrollable = true;
    column.padding = kInset + kHeader + kGap;
    column.spacing = kGap;
    // The column stacks by sort order: the placing controls first, the view's last.
    constexpr const char* kOrder[] = {"RelocateButton", "RotateButton", "Countdown",
                                      "TourOn",         "TourOff",      "DiagnosticsButton",
                                      "HideControls",   "ShowControls"};
    int order = 1;
    for (const char* name : kOrder) {
        At(menu, name, [order](SceneObject& item) {
            UiRect& rect =
                UiRect::Place(item, {1, 1}, {1, 1}, {-kInset - kWidth, -kItem}, {-kInset, 0})
                    .OnPhone({-kInset - kWidth, -kPhoneItem}, {-kInset, 0});
            rect.sortOrder = order;
            Surface(item, Text(rect, kSecondary, Align::Left), kControl, 16.0f);
        });
        ++order;
    }
}

// The bottom bar: the play/stop controls of the story's characters beside the photo
// control, and above them the narration and subtitle languages with their captions.
void LayOutBar(SceneObject& canvas) {
    At(canvas, "Bar", [](SceneObject& o) {
        // Its lower corners lie below the screen, so only the upper ones show round.
        UiRect& rect = UiRect::Place(o, {0, 0}, {1, 0}, {0, -40}, {0, kBarHeight})
                           .OnPhone({0, -40}, {0, kPhoneBarHeight});
        rect.cornerRadius = 32.0f;
    });
    // The two languages share the bar's width; the controls take what the photo leaves.
    constexpr float kLanguages = kInset + kControlRow + kGap;  // the dropdowns' lower edge
    constexpr float kPhoneLanguages = kInset + kPhoneControlRow + kGap;
    const struct {
        const char* name;
        float from, to, left, right;
    } languages[] = {{"AudioLanguage", 0.0f, 0.5f, kInset, -kInset * 0.5f},
                     {"SubsLanguage", 0.5f, 1.0f, kInset * 0.5f, -kInset}};
    for (const auto& l : languages) {
        At(canvas, l.name, [&l](SceneObject& o) {
            UiRect& rect = UiRect::Place(o, {l.from, 0}, {l.to, 0}, {l.left, kLanguages},
                                         {l.right, kLanguages + 56})
                               .OnPhone({l.left, kPhoneLanguages},
                                        {l.right, kPhoneLanguages + kPhoneControlRow});
            Text(rect, kSecondary, Align::Left).cornerRadius = 12.0f;
            At(o, "Caption", [](SceneObject& c) {
                Text(UiRect::Place(c, {0, 1}, {1, 1}, {-8, 2}, {0, 40}), kCaption, Align::Left);
                if (auto* label = c.GetComponent<TextLabel>()) {
                    label->color = kMuted;
                }
            });
        });
    }
    constexpr float kPhoto = kControlRow;
    At(canvas, "Characters", [](SceneObject& o) {
        UiRect::Place(o, {0, 0}, {1, 0}, {kInset, kInset},
                      {-kInset - kPhoto - kGap, kInset + kControlRow})
            .OnPhone({kInset, kInset},
                     {-kInset - kPhoneControlRow - kGap, kInset + kPhoneControlRow});
        std::vector<SceneObject*> slots;
        for (const auto& slot : o.Children()) {
            if (slot->ShownSelf()) {
                slots.push_back(slot.get());
            }
        }
        // Each slot takes an equal share of the width, with the gap between them.
        const float n = static_cast<float>(slots.size());
        for (size_t k = 0; k < slots.size(); ++k) {
            const float i = static_cast<float>(k);
            UiRect::Place(*slots[k], {i / n, 0}, {(i + 1) / n, 1}, {k == 0 ? 0.0f : kGap * 0.5f, 0},
                          {k + 1 == slots.size() ? 0.0f : -kGap * 0.5f, 0});
            At(*slots[k], "Element",
               [](SceneObject& e) { UiRect::Fill(e).cornerRadius = kControlRow / 2; });
            for (const char* control : {"Talk", "Stop"}) {
                At(*slots[k], control,
                   [](SceneObject& b) { Text(UiRect::Fill(b), kBody, Align::Center); });
            }
        }
    });
    At(canvas, "Screenshot", [](SceneObject& o) {
        UiRect& rect =
            UiRect::Place(o, {1, 0}, {1, 0}, {-kInset - kPhoto, kInset}, {-kInset, kInset + kPhoto})
                .OnPhone({-kInset - kPhoneControlRow, kInset},
                         {-kInset, kInset + kPhoneControlRow});
        rect.cornerRadius = kPhoto * 0.5f;
        At(o, "Icon", [](SceneObject& i) { UiRect::Fill(i, 22.0f); });
    });
}

// The diagnostics' two labels side by side, under the guidance lines.
void LayOutDiagnostics(SceneObject& o) {
    const float top = kGuideTop + 2 * kGuideLine + kGap + 64.0f;
    UiRect& rect = UiRect::Place(o, {0, 1}, {1, 1}, {kInset, -top - 100}, {-kInset, -top});
    rect.background = {0.0f, 0.0f, 0.0f, 0.6f};
    rect.cornerRadius = 12.0f;
    At(o, "ImageStatus", [](SceneObject& l) {
        Text(UiRect::TopLeft(l, {0, 0}, {420, 100}), kCaption, Align::TopLeft);
    });
    At(o, "SurfaceStatus", [](SceneObject& l) {
        Text(UiRect::TopLeft(l, {420, 0}, {252, 100}), kCaption, Align::TopLeft);
    });
}

// The subtitles' two places: low above the bar, or high under the guidance lines.
void PlaceSubtitles(SceneObject& effects) {
    if (auto* placement = effects.GetComponent<SubtitlePlacement>()) {
        placement->side = kInset;
        placement->height = kSubtitleHeight;
        placement->lowBottom = kAboveBar;
        placement->highTop = kGuideTop;
    }
}

void LayOutCountdown(SceneObject& o) {
    UiRect& rect = UiRect::Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {-160, -120}, {160, 120});
    rect.background = {0.0f, 0.0f, 0.0f, 0.7f};
    rect.cornerRadius = 24.0f;
    rect.sortOrder = 10;
    At(o, "Counter", [](SceneObject& c) { Text(UiRect::Fill(c), 120, Align::Center); });
}

}  // namespace

// The story scene's interface, from the header down to the bottom bar: where each element
// the parts built sits.
void LayOutStoryScene(Engine& engine, SceneObject& root) {
    (void)engine;
    const std::vector<LayoutPlace> canvas{
        // The header: back, the story's card, the menu.
        {"Back", [](SceneObject& o) { HeaderControl(o, kInset, -1.0f); }},
        {"MenuButton", [](SceneObject& o) { HeaderControl(o, 0.0f, kInset); }},
        {"StoryCard", LayOutCard},
        {"Menu", LayOutMenu},
        {"BackLoading",
         [](SceneObject& o) {
             UiRect& rect = Text(UiRect::Fill(o), kTitle, Align::Center);
             rect.background = kSheet;
             rect.sortOrder = 20;
         }},
        // Guidance under the header: the welcome lines, the guided tour, the spinner, and
        // the diagnostics when they are on.
        {"TimelineSubtitle", [](SceneObject& o) { GuideLine(o, kGuideTop); }},
        {"Tour",
         [](SceneObject& o) { UiRect::Fill(o); },
         {{"Box", [](SceneObject& b) { GuideLine(b, kGuideTop + kGuideLine + 8.0f); }}}},
        {"Spinner",
         [](SceneObject& o) {
             UiRect::Place(o, {1, 1}, {1, 1},
                           {-kInset - 56, -kGuideTop - 56 - 2 * kGuideLine - kGap},
                           {-kInset, -kGuideTop - 2 * kGuideLine - kGap});
         }},
        {"Diagnostics", LayOutDiagnostics},
        // Above the bar: the hint, and the subtitles (moved up when a face is behind them).
        {"Hint",
         [](SceneObject& o) {
             UiRect& rect = UiRect::Place(o, {0, 0}, {1, 0}, {2 * kInset, kAboveBar},
                                          {-2 * kInset, kAboveBar + kGuideLine});
             Text(rect, kSecondary, Align::Center);
             rect.background = glm::vec4(glm::vec3(kBackdrop), 0.0f);
             rect.cornerRadius = kGuideLine * 0.5f;
         }},
        {"Subtitles",
         [](SceneObject& o) {
             UiRect& rect = Text(UiRect::Place(o, {0, 0}, {1, 0}, {kInset, kAboveBar},
                                               {-kInset, kAboveBar + kSubtitleHeight}),
                                 kBody, Align::Center);
             rect.background = {0.0f, 0.0f, 0.0f, 0.62f};
             rect.cornerRadius = 20.0f;
         }},
    };
    SceneInstantiator::LayOut(root, {{"Canvas", nullptr, canvas}, {"Effects", PlaceSubtitles}});
    SceneObject& canvasObject = SceneInstantiator::Require(root, "Canvas");
    LayOutBar(canvasObject);
    SceneInstantiator::LayOut(canvasObject, {{"CountdownPanel", LayOutCountdown}});
}

}  // namespace wf
