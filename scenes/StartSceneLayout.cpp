#include <array>

#include "app/LanguageCode.h"
#include "catalogue/StoriesList.h"
#include "platform/DeviceLocale.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/LandscapePlaces.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneInstantiator.h"
#include "scenes/SceneLayouts.h"

namespace wf {

namespace {

using namespace layout;

constexpr glm::vec4 kCardColor{0.11f, 0.13f, 0.18f, 0.94f};
constexpr float kCardHeight = 316.0f;
constexpr float kThumb = 152.0f;
constexpr float kButtonRow = 56.0f;
// Where the unit is the CSS pixel the card's controls are a thumb high and its text is
// larger: the description takes the card's width under the thumbnail, with a gap to the
// controls, and the card grows to hold them.
constexpr float kPhoneButtonRow = 88.0f;
constexpr float kPhoneDescriptionTop = kGap + kThumb + 8.0f;
constexpr float kPhoneDescription = 96.0f;
constexpr float kPhoneButtonTop = kPhoneDescriptionTop + kPhoneDescription + kGap;
constexpr float kPhoneCardHeight = kPhoneButtonTop + kPhoneButtonRow + kGap;

// The offsets of UiRect::TopLeft's box (anchors at the parent's top left).
UiRect& PhoneTopLeft(UiRect& rect, glm::vec2 fromTopLeft, glm::vec2 size) {
    return rect.OnPhone({fromTopLeft.x, -fromTopLeft.y - size.y},
                        {fromTopLeft.x + size.x, -fromTopLeft.y});
}

// A card's label in the card's type, in its colour.
void Tinted(SceneObject& o, glm::vec4 color) {
    if (auto* label = o.GetComponent<TextLabel>()) {
        label->color = color;
    }
}

// The places of the stories list's card: the thumbnail with the names and the distance
// beside it, the description across the card, and along the bottom the directions and open
// controls. Out of reach, a veil lies over the thumbnail and the notice takes the open
// control's place, so both stay legible and the directions stay in reach. A card without a
// place has no directions: its open control takes the row.
std::vector<LayoutPlace> CardPlaces(bool placed) {
    const float inner = 720.0f - 2 * kGap - 2 * kGap;  // the card's width inside its inset
    const float textLeft = kGap + kThumb + kGap;
    const float textWidth = inner + kGap - textLeft;
    const float bottomRow = kCardHeight - kGap - kButtonRow;
    const float directionsWidth = 236.0f;
    const float openLeft = placed ? kGap + directionsWidth + kGap : kGap;
    const float openWidth = inner + kGap - openLeft;
    const auto thumbnailBox = [](SceneObject& o) {
        UiRect::TopLeft(o, {kGap, kGap}, {kThumb, kThumb}).cornerRadius = 12.0f;
    };
    const auto hidden = [](SceneObject& o) { UiRect::Place(o, {0, 0}, {0, 0}); };
    const auto caption = [](SceneObject& t) { Text(UiRect::Fill(t), kCaption, Align::TopLeft); };
    return {
        {"Thumbnail", thumbnailBox},
        {"StoryName",
         [=](SceneObject& o) {
             Text(UiRect::TopLeft(o, {textLeft, 12}, {textWidth, 50}), kTitle, Align::Left);
         }},
        {"CharacterName",
         [=](SceneObject& o) {
             Text(UiRect::TopLeft(o, {textLeft, 64}, {textWidth, 40}), kSecondary, Align::Left);
             Tinted(o, kMuted);
         }},
        {"Distance",
         [=](SceneObject& o) {
             Text(UiRect::TopLeft(o, {textLeft, 108}, {textWidth, 40}), kSecondary, Align::Left);
         },
         {},
         true},
        // The card shows the name and character above; the panel adds the description.
        {"Description",
         [=](SceneObject& o) {
             PhoneTopLeft(
                 UiRect::TopLeft(o, {textLeft - 12, 150}, {textWidth + 12, bottomRow - 150 - 4}),
                 {kGap, kPhoneDescriptionTop}, {inner, kPhoneDescription});
         },
         {{"Title", hidden},
          {"Character", hidden},
          {"Text", caption},
          {"NoStory", caption},
          {"TalkButtons", hidden}}},
        {"Directions",
         [=](SceneObject& o) {
             UiRect& row = UiRect::TopLeft(o, {kGap, bottomRow}, {directionsWidth, kButtonRow});
             PhoneTopLeft(row, {kGap, kPhoneButtonTop}, {directionsWidth, kPhoneButtonRow});
             Surface(o, Text(row, kSecondary, Align::Center), kControl, kButtonRow * 0.5f);
         },
         {},
         true},
        {"Open",
         [=](SceneObject& o) {
             UiRect& row = UiRect::TopLeft(o, {openLeft, bottomRow}, {openWidth, kButtonRow});
             PhoneTopLeft(row, {openLeft, kPhoneButtonTop}, {openWidth, kPhoneButtonRow});
             Surface(o, Text(row, kBody, Align::Center), kAccent, kButtonRow * 0.5f);
         }},
        {"OutOfReach",
         [](SceneObject& o) { UiRect::Fill(o); },
         {{"Veil", thumbnailBox},
          {"Label",
           [=](SceneObject& l) {
               UiRect& notice =
                   Text(UiRect::TopLeft(l, {openLeft, bottomRow}, {openWidth, kButtonRow}),
                        kCaption, Align::Center);
               PhoneTopLeft(notice, {openLeft, kPhoneButtonTop}, {openWidth, kPhoneButtonRow});
               notice.background = {0.20f, 0.16f, 0.12f, 1.0f};
               notice.controlSized = true;  // it covers the open control
               notice.cornerRadius = kButtonRow * 0.5f;
               Tinted(l, {1.0f, 0.86f, 0.62f, 1.0f});
           }}},
         true},
    };
}

void LayOutCard(SceneObject& card) {
    UiRect& rect = UiRect::Stacked(card, kCardHeight).OnPhone({0, -kPhoneCardHeight}, {0, 0});
    rect.background = kCardColor;
    rect.cornerRadius = 18.0f;
    // Made once: a list lays out every card it makes.
    static const std::vector<LayoutPlace> kPlaced = CardPlaces(true);
    static const std::vector<LayoutPlace> kUnplaced = CardPlaces(false);
    SceneInstantiator::LayOut(card, card.FindChild("Directions") != nullptr ? kPlaced : kUnplaced);
}

// A box of `width` × `height` in the middle of the parent's width, `top` below its top.
UiRect& Centred(SceneObject& o, float top, float width, float height) {
    // Both anchors are the middle of the parent's top edge. With top 132, width 340 and height 68,
    // the box runs from -170 to 170 across and from -200 to -132 in height.
    return UiRect::Place(o, {0.5f, 1}, {0.5f, 1}, {-width * 0.5f, -top - height},
                         {width * 0.5f, -top});
}

void LayOutList(SceneObject& list) {
    // No fixed height is given, since the number of cards varies and fitContent is on.
    UiRect& rect = UiRect::Stacked(list, 0.0f);
    rect.childLayout = UiRect::ChildLayout::Column;
    rect.fitContent = true;
    rect.spacing = 16.0f;
    if (auto* stories = list.GetComponent<StoriesList>();
        stories != nullptr && stories->storyTemplate) {
        // The old factory is copied into the lambda before the assignment replaces it, so the new
        // one calls the old one and not itself. An empty card is passed on as it is. Running this
        // twice on one list would lay out each card twice.
        stories->storyTemplate = [make = stories->storyTemplate] {
            auto card = make();
            if (card) {
                LayOutCard(*card);
            }
            return card;
        };
    }
}

// The language panel's controls from the top: the phone's own language first when the app
// speaks it, then the others in their usual order.
std::array<std::string_view, 5> LanguageControlOrder(Engine& engine) {
    constexpr auto kUsual = kEnglishNames;
    const DeviceLocale* locale = engine.GetServices().locale;
    const int first =
        locale == nullptr ? -1 : LanguageIndex(PhoneLanguage(locale->PreferredLanguages()));
    if (first <= 0) {
        return kUsual;
    }
    std::array<std::string_view, 5> order{};
    order[0] = kUsual[static_cast<size_t>(first)];
    size_t next = 1;
    for (size_t i = 0; i < kUsual.size(); ++i) {
        if (static_cast<int>(i) != first) {
            order[next++] = kUsual[i];
        }
    }
    return order;
}

// A control of a first-run panel: a round accent button in the middle of the column, at
// `order` in it.
LayoutPlace PanelControl(std::string path, float width, int order) {
    return {std::move(path), [width, order](SceneObject& b) {
                UiRect& rect = Text(Centred(b, 0, width, 90), kBody, Align::Center);
                rect.sortOrder = order;
                Surface(b, rect, kAccent, 45.0f);
            }};
}

// The language panel's places: the prompt, then the languages in the order chosen (the
// column stacks by sort order).
std::vector<LayoutPlace> LanguagePanelPlaces(Engine& engine) {
    std::vector<LayoutPlace> places{{"Prompt", [](SceneObject& p) {
                                         Text(UiRect::Stacked(p, 108, 40), kTitle, Align::Center);
                                     }}};
    int order = 1;
    for (const std::string_view name : LanguageControlOrder(engine)) {
        places.push_back(PanelControl(std::string(name), 380, order++));
    }
    return places;
}

// The loading screen: the backdrops and vignette over the whole screen, the story's
// thumbnail and name, and the bar.
std::vector<LayoutPlace> LoadingScreenPlaces() {
    // The bar lies on its track and grows from the track's left edge.
    const auto track = [](SceneObject& b) -> UiRect& {
        UiRect& rect = UiRect::Row(b, 668, 20, 96);
        rect.cornerRadius = 10.0f;
        return rect;
    };
    return {
        {"Backgrounds",
         [](SceneObject& b) {
             UiRect::Fill(b);
             for (const auto& image : b.Children()) {
                 UiRect::Fill(*image);
             }
         }},
        {"VignetteEfect", [](SceneObject& v) { UiRect::Fill(v); }},
        {"Thumbnail",
         [](SceneObject& t) {
             UiRect::Place(t, {0.5f, 1}, {0.5f, 1}, {-130, -500}, {130, -240}).cornerRadius = 28.0f;
         }},
        {"StoryName",
         [](SceneObject& t) { Text(UiRect::Row(t, 524, 64, 40), kTitle, Align::Center); }},
        {"Title",
         [](SceneObject& t) {
             Text(UiRect::Row(t, 588, 48, 40), kSecondary, Align::Center);
             Tinted(t, {1.0f, 1.0f, 1.0f, 0.85f});
         }},
        {"BarTrack", [track](SceneObject& b) { track(b); }},
        {"Bar",
         [track](SceneObject& b) {
             track(b).pivot = {0.0f, 0.5f};
         }},
        {"Percentage",
         [](SceneObject& p) { Text(UiRect::Row(p, 700, 56, 80), kBody, Align::Center); }},
    };
}

// The title, the language and the tutorial's control over the list. Where the unit is the
// CSS pixel the two controls are a thumb high, the tutorial's wide enough for its caption
// on one line in every language, with a gap between them and to the list.
constexpr float kPhoneControl = 88.0f;
constexpr float kPhoneDropdownTop = 24.0f + 84.0f + 8.0f;
constexpr float kPhoneTutorialTop = kPhoneDropdownTop + kPhoneControl + kGap;
constexpr float kPhoneListTop = kPhoneTutorialTop + kPhoneControl + kGap;

UiRect& CentredOnPhone(UiRect& rect, float top, float width, float height) {
    return rect.OnPhone({-width * 0.5f, -top - height}, {width * 0.5f, -top});
}

// The list is a column of the reference width, in the middle of a wider screen, with a
// notice in place of the cards when one is shown.
LayoutPlace StoriesPanel() {
    const auto notice = [](SceneObject& n) {
        Text(UiRect::Stacked(n, 120.0f, kGap), kBody, Align::Center);
    };
    return {"Stories",
            [](SceneObject& o) {
                UiRect& rect =
                    UiRect::Place(o, {0.5f, 0}, {0.5f, 1}, {-360 + kGap, kGap}, {360 - kGap, -300});
                rect.OnPhone({-360 + kGap, kGap}, {360 - kGap, -kPhoneListTop});
                rect.childLayout = UiRect::ChildLayout::Column;
                rect.scrollable = true;
                rect.spacing = kGap;
            },
            {{"CatalogueUnreadable", notice, {}, true},
             {"CatalogueEmpty", notice, {}, true},
             {"List", LayOutList, {}, true},
             {"Everywhere", LayOutList, {}, true}},
            true};
}

// On a phone held in landscape the header stands at the left of the list, which then takes
// the screen's whole height: stacked above it, the header would leave room for one card.
// The header's column and the list's, with a gap between them, are centred together.
constexpr float kListWidth = 720.0f - 2 * kGap;
constexpr float kSideHeader = 560.0f;
constexpr float kSideLeft = -(kSideHeader + 2 * kGap + kListWidth) * 0.5f;
constexpr float kSideMiddle = kSideLeft + kSideHeader * 0.5f;
constexpr float kSideTitle = 128.0f;  // room for a title of two lines
constexpr float kSideDropdownTop = 24.0f + kSideTitle + kGap;
constexpr float kSideTutorialTop = kSideDropdownTop + kPhoneControl + kGap;

// A place at the top of the screen, `width` wide about `middle` (from the screen's middle).
LandscapePlaces::Place AtTop(UiRect& rect, float middle, float top, float width, float height) {
    return {rect,
            {0.5f, 1.0f},
            {0.5f, 1.0f},
            {{middle - width * 0.5f, -top - height}, {middle + width * 0.5f, -top}}};
}

void PlacesInLandscape(SceneObject& canvas) {
    auto& turn = canvas.AddComponent<LandscapePlaces>();
    turn.minWidth = -2 * kSideLeft + 2 * kGap;
    const auto place = [&turn](float top, float width, float height) {
        return [&turn, top, width, height](SceneObject& o) {
            turn.places.push_back(
                AtTop(o.RequireComponent<UiRect>(), kSideMiddle, top, width, height));
        };
    };
    SceneInstantiator::LayOut(
        canvas, {{"Title", place(24.0f, kSideHeader, kSideTitle), {}, true},
                 {"LanguageDropdown", place(kSideDropdownTop, 400, kPhoneControl), {}, true},
                 {"TutorialButton", place(kSideTutorialTop, 440, kPhoneControl), {}, true},
                 {"Stories",
                  [&turn](SceneObject& o) {
                      const float left = kSideLeft + kSideHeader + 2 * kGap;
                      turn.places.push_back({o.RequireComponent<UiRect>(),
                                             {0.5f, 0.0f},
                                             {0.5f, 1.0f},
                                             {{left, kGap}, {left + kListWidth, -kGap}}});
                  },
                  {},
                  true}});
}

}  // namespace

// The start scene's interface, from the title down to the list, then what opens over it:
// where each element the parts built sits.
void LayOutStartScene(Engine& engine, SceneObject& root) {
    const std::vector<LayoutPlace> canvas{
        {"Title",
         [](SceneObject& o) {
             Text(UiRect::Row(o, 36, 84, kInset), kTitle, Align::Center)
                 .OnPhone({kInset, -24.0f - 84.0f}, {-kInset, -24.0f});
         },
         {},
         true},
        {"LanguageDropdown",
         [](SceneObject& o) {
             UiRect& rect = Text(Centred(o, 132, 340, 68), kBody, Align::Left);
             rect.cornerRadius = 12.0f;
             CentredOnPhone(rect, kPhoneDropdownTop, 400, kPhoneControl);
         },
         {},
         true},
        {"TutorialButton",
         [](SceneObject& o) {
             UiRect& rect = Text(Centred(o, 214, 300, 64), kBody, Align::Center);
             CentredOnPhone(rect, kPhoneTutorialTop, 440, kPhoneControl);
             Surface(o, rect, kControl, 32.0f);
         },
         {},
         true},
        StoriesPanel(),
        // The first-run panels are columns that scroll, so that a landscape screen, shorter
        // than they are, still reaches their last control.
        {"LanguagePanel", [](SceneObject& o) { SheetColumn(o, 200.0f, 22.0f); },
         LanguagePanelPlaces(engine), true},
        {"TutorialPanel",
         [](SceneObject& o) { SheetColumn(o, 220.0f, 60.0f); },
         {{"Text", [](SceneObject& t) { Text(UiRect::Stacked(t, 480, 48), kBody, Align::Top); }},
          PanelControl("Close", 300, 1)},  // after the text
         true},
        {"LoadingScreen", [](SceneObject& o) { UiRect::Fill(o).sortOrder = 20; },
         LoadingScreenPlaces(), true},
    };
    SceneInstantiator::LayOut(root, {{"Canvas", nullptr, canvas, true}});
    SceneInstantiator::LayOut(root, {{"Canvas", PlacesInLandscape, {}, true}});
}

}  // namespace wf
