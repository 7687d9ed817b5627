#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/Ref.h"
#include "platform/UiScreen.h"

namespace wf {

class Engine;
class SceneObject;
class UiRect;
class Dropdown;

// An axis-aligned rectangle in screen pixels (origin at the bottom left).
struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    UiBox Intersect(const UiBox& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
    // Whether the box lies wholly outside `area`, touching it at most along an edge (a box
    // of no width or height inside it does not).
    bool Outside(const UiBox& area) const {
        return max.x <= area.min.x || min.x >= area.max.x || max.y <= area.min.y ||
               min.y >= area.max.y;
    }
};

// The interface laid out on a screen: every shown object under a scene root's "Canvas"
// (or under a root object with a UiRect) gets a rectangle, in tree order, which is the
// order it is drawn in. Elements with a UiRect sit where it says; elements without one
// are stacked top down in their parent so that nothing is lost, and the child of a control
// or an image (a control's label) fills it. The same layout answers which control a screen
// point hits, and holds the one dropdown whose entry list is open.
//
// Only what may show is laid out, so that a frame costs what is on screen: a row of a
// column that lies wholly outside what its clipping ancestors show (a card scrolled out of
// a list) gets no rectangle, nor do its elements, which lie within the row; nor do the
// children of an element that cuts them at a rectangle that shows nothing.
//
// Its numbers are reference pixels. A host that knows the CSS pixel (a browser) gives
// its device pixels per CSS pixel, and a reference pixel is then half a CSS pixel on every
// screen (the reference screen is a 360 × 640 CSS phone), so nothing shrinks on a wide or
// a landscape screen; controls are made at least a thumb's width and text at least legibly
// large, in CSS pixels, and the interface keeps to the screen's safe area. Without it the
// reference screen is scaled to fit the screen, as the desktop's 720 × 1280 phone has it.
class UiLayout {
  public:
    static constexpr glm::vec2 kReferenceSize = UiScreen::kReferenceSize;
    // CSS pixels per reference pixel, and the CSS sizes kept where the unit is the CSS pixel.
    static constexpr float kCssPerReference = 0.5f;
    static constexpr float kTextCssPerReference = 4.0f / 7.0f;  // body text of 28 → 16
    static constexpr float kMinControlCss = 44.0f;
    static constexpr float kMinTextCss = 12.0f;

    // The safe area's insets from the screen's edges, in CSS pixels.
    struct Insets {
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float left = 0.0f;
    };

    struct Node {
        SceneObject* object = nullptr;
        UiRect* rect = nullptr;  // null for an element laid out automatically
        UiBox box;               // the element's rectangle
        UiBox clip;              // what of it may be drawn (ancestors that clip)
        int depth = 0;
        float contentHeight = 0.0f;  // a column's stacked children, screen pixels
    };

    enum class HitKind { None, Button, Dropdown, DropdownEntry, Blocked };
    struct Hit {
        HitKind kind = HitKind::None;
        SceneObject* object = nullptr;  // the control (or the open dropdown for an entry)
        int entry = -1;
    };

    // Lays out the engine's interface now, and tells the engine where it lies
    // (Engine::Interface). The nodes point at the scene's objects: use them
    // (and the hit tests) before the next frame starts, which may destroy objects.
    void Compute(Engine& engine, glm::vec2 screenSize);
    // The host's device pixels per CSS pixel (0: none, the reference screen fits the
    // screen) and the safe area's insets; used from the next Compute. Returns whether
    // they differ from those of before (the layout, and so the picture, changes).
    bool SetCssUnit(float devicePixelsPerCss, Insets insets);
    float CssUnit() const { return cssUnit_; }
    const std::vector<Node>& Nodes() const { return nodes_; }
    const Node* Find(const SceneObject* object) const;
    // Reference pixels to screen pixels.
    float Scale() const { return scale_; }
    glm::vec2 ScreenSize() const { return screen_; }
    // The screen less the safe area's insets, where the interface's roots are laid out.
    UiBox SafeBox() const { return safe_; }
    // Screen pixels of text of `fontSize` reference pixels.
    float FontPixels(float fontSize) const;

    // What a press at screen point p reaches: an entry of the open dropdown first, then
    // the topmost shown control; an image or panel over the point blocks what is behind.
    Hit HitTest(glm::vec2 p) const;
    // The innermost scrolling column under p, or null.
    UiRect* ScrollerAt(glm::vec2 p) const;
    // Moves a scrolling column's content by `screenPixels` upwards, kept within its content.
    void ScrollBy(UiRect& column, float screenPixels) const;

    // The height an object takes as a row of a column, in reference pixels (its rect's, its
    // stacked children's for a column that fits its content, or the automatic one). `css`:
    // heights where the layout's unit is the CSS pixel, which may differ (Engine::Interface
    // tells which unit the last layout had).
    static float RowHeight(const SceneObject& row, bool css = false);
    // Reference pixels of a column's stacked children, with its padding and spacing.
    static float ColumnHeight(const SceneObject& column, bool css = false);
    // How far below the top of the content of its nearest scrolling column `object` starts,
    // in reference pixels, through the columns it is stacked in; that column in `scroller`
    // (null when there is none, and then the offset is from the outermost column).
    static float OffsetInScroller(const SceneObject& object, UiRect** scroller, bool css = false);

    void OpenDropdown(Dropdown& dropdown);
    void CloseDropdown();
    Dropdown* OpenedDropdown() const;
    // The rectangles of the open dropdown's entries, in entry order (below the dropdown,
    // or above it when they do not fit below).
    std::vector<UiBox> DropdownEntries() const;

  private:
    // A child as the layout reads it, and the running state of a parent's stacked children
    // (UiLayout.cpp).
    struct Child;
    struct Stack;

    void Visit(SceneObject& object, const UiBox& parentBox, const UiBox& parentClip, int depth);
    size_t AddNode(SceneObject& object, UiRect* rect, const UiBox& box, const UiBox& clip,
                   int depth);
    // Lays out the children of the node at `parentNode`; for a column, returns its stacked
    // height in reference pixels (ColumnHeight's, measured on the way).
    float LayOutChildren(SceneObject& parent, size_t parentNode, const UiBox& box,
                         const UiBox& clip, int depth);
    static std::vector<Child> InDrawingOrder(const SceneObject& parent);
    Stack StartStack(const SceneObject& parent) const;
    void LayOutChild(Stack& stack, const Child& child, const UiBox& box, const UiBox& clip,
                     int depth);
    UiBox PlaceInColumn(Stack& stack, const Child& child, const UiBox& box, const UiBox& clip,
                        bool& measuredInside) const;
    UiBox PlaceFreely(Stack& stack, const Child& child, const UiBox& box) const;
    float FinishColumn(const Stack& stack, size_t columnNode);

    // A control grown about its middle to the thumb-sized minimum (CSS units only).
    UiBox Reachable(const SceneObject& object, UiBox box) const;

    std::vector<Node> nodes_;
    glm::vec2 screen_{kReferenceSize};
    UiBox safe_{{0.0f, 0.0f}, kReferenceSize};
    float scale_ = 1.0f;
    float cssUnit_ = 0.0f;
    Insets insets_;
    Ref<Dropdown> open_;
};

}  // namespace wf
