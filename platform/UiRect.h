#pragma once

#include <cstddef>
#include <optional>

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace wf {

class SceneObject;

// Where an interface element sits on screen, relative to its parent's rectangle, in the
// reference screen of 720 × 1280 pixels (a portrait phone); the layout scales it to the
// real screen. Coordinates grow rightwards and upwards from the bottom left, as touches do.
//
// The element's rectangle spans from the anchors (shares 0..1 of the parent's rectangle)
// moved by the offsets: corner min = parent.min + anchorMin × parent.size + offsetMin.
// Equal anchors make an element of fixed size; anchors (0,0)-(1,1) stretch it.
//
// Inside a parent whose childLayout is Column, the children are stacked top down instead:
// each keeps its horizontal placement and its height (offsetMax.y − offsetMin.y), and the
// column can scroll when its content is taller than itself.
class UiRect : public Component {
  public:
    enum class ChildLayout { Free, Column };
    enum class TextAlign { TopLeft, Left, Center, Top };

    glm::vec2 anchorMin{0.0f, 0.0f};
    glm::vec2 anchorMax{1.0f, 1.0f};
    glm::vec2 offsetMin{0.0f, 0.0f};
    glm::vec2 offsetMax{0.0f, 0.0f};

    // Offsets taken in place of the two above where the layout's unit is the CSS pixel (a
    // phone's browser). There controls grow to a thumb's size and text is larger beside
    // them, so a place that needs more room for them gives its room here, and the
    // reference layout stays as it is elsewhere.
    struct Offsets {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };
    std::optional<Offsets> cssOffsets;

    // A fill drawn behind the element's own widgets (alpha 0: none) and its corner radius.
    glm::vec4 background{0.0f};
    float cornerRadius = 0.0f;

    ChildLayout childLayout = ChildLayout::Free;
    float spacing = 0.0f;  // between stacked children
    float padding = 0.0f;  // around stacked children
    // A column that scrolls: how far its content is moved up, in reference pixels.
    bool scrollable = false;
    float scroll = 0.0f;
    // Children are cut at the element's rectangle.
    bool clipChildren = false;
    // Siblings are drawn (and hit) in tree order, those of a higher sort order after the
    // others: a modal panel stays over what a later part of the scene added.
    int sortOrder = 0;
    // A column stacked in another column takes the height of its own stacked children.
    bool fitContent = false;
    // Room a column keeps before its first and after its last stacked child, in reference
    // pixels, with the spacing of the rows it stands for: a long list holds only the rows
    // near the screen and keeps the others' place, so its height and scrolling are as they
    // would be with every row present.
    float spaceBefore = 0.0f;
    float spaceAfter = 0.0f;
    // Such a column's rows in all (0: its children are all of them) and the row its first
    // stacked child shows. Its children are laid out even where they do not show, so that
    // a screen reader reaches the rows around those on screen; they are few.
    size_t rowCount = 0;
    size_t firstRow = 0;
    // A scrolling column's own height in reference pixels, as the last layout found it (the
    // reference screen's height until one has); what it shows of its content from `scroll`.
    float viewHeight = 1280.0f;
    // The point of the rectangle (shares of its size) that the object's local scale
    // shrinks it towards: (0, 0.5) makes a bar that grows from its left edge.
    glm::vec2 pivot{0.5f, 0.5f};

    // Grown as a control is to a thumb's size, where the layout's unit is the CSS pixel:
    // for an element that takes a control's place (a notice over it).
    bool controlSized = false;

    // How a label on this object is drawn.
    float fontSize = 30.0f;
    TextAlign textAlign = TextAlign::Center;

    float Height() const { return offsetMax.y - offsetMin.y; }
    // The height where the unit is the CSS pixel (`css`) or the reference pixel.
    float HeightIn(bool css) const {
        return css && cssOffsets ? cssOffsets->max.y - cssOffsets->min.y : Height();
    }
    // Gives the element its place where the unit is the CSS pixel.
    UiRect& OnPhone(glm::vec2 min, glm::vec2 max) {
        cssOffsets = Offsets{min, max};
        return *this;
    }

    // Adds (or takes) the object's rect and sets its anchors and offsets.
    static UiRect& Place(SceneObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                         glm::vec2 offsetMin = glm::vec2(0.0f),
                         glm::vec2 offsetMax = glm::vec2(0.0f));
    // Fills the parent, inset by `margin` on every side.
    static UiRect& Fill(SceneObject& object, float margin = 0.0f);
    // A box of `size` whose top-left corner is `fromTopLeft` from the parent's top left.
    static UiRect& TopLeft(SceneObject& object, glm::vec2 fromTopLeft, glm::vec2 size);
    // A band across the parent's width (inset by `side`), `top` below its top edge.
    static UiRect& Row(SceneObject& object, float top, float height, float side = 0.0f);
    // A row of a column: full width less `side` on both sides, of `height`.
    static UiRect& Stacked(SceneObject& object, float height, float side = 0.0f);
};

}  // namespace wf
