#pragma once

#include <glm/glm.hpp>

#include "platform/Button.h"
#include "platform/PlatformError.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"

namespace wf::layout {

using Align = UiRect::TextAlign;

// The scenes' one inset (from the screen's edges and inside panels) and one gap between
// elements, in reference pixels.
constexpr float kInset = 24.0f;
constexpr float kGap = 16.0f;

// The scenes' one type scale, in reference pixels.
constexpr float kCaption = 20.0f;    // captions of controls, diagnostics
constexpr float kSecondary = 24.0f;  // character names, descriptions, guidance
constexpr float kBody = 28.0f;       // controls, subtitles, story names
constexpr float kTitle = 34.0f;      // a scene's title, headings, header controls

// The scenes' colours.
constexpr glm::vec4 kPanel{0.07f, 0.08f, 0.11f, 0.88f};   // bars and cards over the view
constexpr glm::vec4 kSheet{0.07f, 0.08f, 0.11f, 0.96f};   // panels opened over the rest
constexpr glm::vec4 kControl{0.17f, 0.19f, 0.25f, 1.0f};  // secondary controls
constexpr glm::vec4 kAccent{0.13f, 0.45f, 0.85f, 1.0f};   // the main control of a place
constexpr glm::vec4 kMuted{0.72f, 0.76f, 0.84f, 1.0f};    // captions
constexpr glm::vec4 kBackdrop{0.0f, 0.0f, 0.0f, 1.0f};    // behind text over the view

// Runs `fn` on the object at `path` under `parent`. A layout that names an object the
// scene's parts did not build fails, naming the path, so a renamed node cannot lose its
// place unnoticed.
template <typename Fn>
void At(SceneObject& parent, const char* path, Fn&& fn) {
    if (SceneObject* o = parent.FindPath(path)) {
        fn(*o);
        return;
    }
    const std::string base = parent.Path();
    throw PlatformError("The layout places \"" + (base.empty() ? "" : base + "/") + path +
                        "\", which is not there");
}

// The same for an object a part builds only sometimes: skipped when it is not there.
template <typename Fn>
void AtOptional(SceneObject& parent, const char* path, Fn&& fn) {
    if (SceneObject* o = parent.FindPath(path)) {
        fn(*o);
    }
}

// Gives a rectangle its text size and alignment, and the same to the labels its object
// holds without a rectangle of their own (a control's caption), which fill it.
inline UiRect& Text(UiRect& rect, float size, Align align) {
    rect.fontSize = size;
    rect.textAlign = align;
    for (const auto& child : rect.Owner().Children()) {
        if (child->GetComponent<TextLabel>() != nullptr &&
            child->GetComponent<UiRect>() == nullptr) {
            UiRect& fill = UiRect::Fill(*child);
            fill.fontSize = size;
            fill.textAlign = align;
        }
    }
    return rect;
}

// Draws the element as a fill of `color` with rounded corners; a control on it draws
// nothing of its own.
inline UiRect& Surface(SceneObject& object, UiRect& rect, glm::vec4 color, float radius) {
    rect.background = color;
    rect.cornerRadius = radius;
    if (auto* button = object.GetComponent<Button>()) {
        button->color.a = 0.0f;
    }
    return rect;
}

// A sheet over the whole screen whose children stack in a column that scrolls where the
// screen is short.
inline UiRect& SheetColumn(SceneObject& o, float padding, float spacing) {
    UiRect& panel = UiRect::Fill(o);
    panel.background = kSheet;
    panel.sortOrder = 10;
    panel.childLayout = UiRect::ChildLayout::Column;
    panel.scrollable = true;
    panel.padding = padding;
    panel.spacing = spacing;
    return panel;
}

}  // namespace wf::layout
