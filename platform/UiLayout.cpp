#include "platform/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/ImageWidget.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "platform/Widget.h"

namespace wf {

namespace {

// Sizes of automatically stacked elements, in reference pixels.
constexpr float kAutoSide = 24.0f;
constexpr float kAutoGap = 12.0f;

// Tests only the object's own flag; LayOutChildren skips a hidden child with its whole subtree, so
// ancestors need no check.
bool Live(const SceneObject& o) {
    return o.ShownSelf() && !o.Destroyed();
}

template <typename T>
bool Has(const SceneObject& o) {
    return o.GetComponent<T>() != nullptr;
}

// A leaf-like element: its rect-less children (a control's label) fill it.
bool IsElement(const SceneObject& o) {
    return Has<Button>(o) || Has<Dropdown>(o) || Has<ImageWidget>(o);
}

bool HasUiInSubtree(const SceneObject& o) {
    if (Has<UiRect>(o) || Has<Widget>(o)) {
        return true;
    }
    return std::any_of(o.Children().begin(), o.Children().end(),
                       [](const auto& c) { return HasUiInSubtree(*c); });
}

// Height in reference pixels; callers apply the scale. The order of the tests matters: a button
// that also has an image gets 96, not the image's height. A plain container gets 0.
float AutoHeight(const SceneObject& o) {
    if (Has<Button>(o))
        return 96.0f;
    if (Has<Dropdown>(o))
        return 80.0f;
    if (const auto* image = o.GetComponent<ImageWidget>())
        return image->Shown() ? 240.0f : 60.0f;
    if (const auto* label = o.GetComponent<TextLabel>()) {
        // Long texts get room for a few lines.
        return label->text.size() > 60 ? 200.0f : 64.0f;
    }
    return 0.0f;
}

// The element's rectangle in its parent's; `css` where the unit is the CSS pixel, which
// takes the element's CSS offsets when it has them.
UiBox Anchored(const UiRect& r, const UiBox& parent, float scale, bool css) {
    const glm::vec2 size = parent.max - parent.min;
    const bool own = css && r.cssOffsets.has_value();
    const glm::vec2 offsetMin = own ? r.cssOffsets->min : r.offsetMin;
    const glm::vec2 offsetMax = own ? r.cssOffsets->max : r.offsetMax;
    return {parent.min + r.anchorMin * size + offsetMin * scale,
            parent.min + r.anchorMax * size + offsetMax * scale};
}

// Whether an element that may show takes a row in a column (or a place in its parent):
// one with a rect, or with something of the interface below it.
bool Stacks(const SceneObject& o, const UiRect* rect) {
    return rect != nullptr || HasUiInSubtree(o);
}

// RowHeight of an object whose rect (or null) is known.
float RowHeightOf(const SceneObject& row, const UiRect* rect, bool css) {
    return rect != nullptr
               ? (rect->fitContent ? UiLayout::ColumnHeight(row, css) : rect->HeightIn(css))
               : AutoHeight(row);
}

bool ClipsChildren(const UiRect* rect) {
    return rect != nullptr && (rect->clipChildren || rect->scrollable);
}

bool IsScaled(glm::vec2 scale) {
    return scale.x != 1.0f || scale.y != 1.0f;
}

// The object's own scale shrinks its rectangle towards the pivot (progress bars).
UiBox TowardsPivot(const UiBox& box, const UiRect* rect, glm::vec2 scale) {
    if (!IsScaled(scale)) {
        return box;
    }
    const glm::vec2 pivot = rect != nullptr ? rect->pivot : glm::vec2(0.5f);
    const glm::vec2 at = box.min + pivot * (box.max - box.min);
    return {at + (box.min - at) * scale, at + (box.max - at) * scale};
}

int SortOrder(const UiRect* rect) {
    return rect != nullptr ? rect->sortOrder : 0;
}

bool IsUiRoot(const SceneObject& o) {
    return o.Name() == "Canvas" || Has<UiRect>(o);
}

}  // namespace

bool UiLayout::SetCssUnit(float devicePixelsPerCss, Insets insets) {
    const bool usable = std::isfinite(devicePixelsPerCss) && devicePixelsPerCss > 0.0f &&
                        devicePixelsPerCss <= 16.0f;
    const float unit = usable ? devicePixelsPerCss : 0.0f;
    // Each inset is a share of the screen at most, so a wrong one cannot hide everything.
    const auto side = [](float v) {
        return std::isfinite(v) ? std::clamp(v, 0.0f, 4096.0f) : 0.0f;
    };
    const Insets kept{side(insets.top), side(insets.right), side(insets.bottom), side(insets.left)};
    const bool changed = unit != cssUnit_ || kept.top != insets_.top ||
                         kept.right != insets_.right || kept.bottom != insets_.bottom ||
                         kept.left != insets_.left;
    cssUnit_ = unit;
    insets_ = kept;
    return changed;
}

void UiLayout::Compute(Engine& engine, glm::vec2 screenSize) {
    nodes_.clear();
    screen_ = glm::max(screenSize, glm::vec2(1.0f));
    safe_ = {{0.0f, 0.0f}, screen_};
    if (cssUnit_ > 0.0f) {
        // A fixed size in CSS pixels: a landscape or a wide screen gets more room, not
        // smaller controls.
        scale_ = cssUnit_ * kCssPerReference;
        const glm::vec2 most = screen_ * 0.4f;
        safe_.min += glm::min(glm::vec2(insets_.left, insets_.bottom) * cssUnit_, most);
        safe_.max -= glm::min(glm::vec2(insets_.right, insets_.top) * cssUnit_, most);
    } else {
        // Offsets scale with the screen so that the reference layout keeps its proportions;
        // the shorter side decides, so everything stays on screen.
        scale_ = std::min(screen_.x / kReferenceSize.x, screen_.y / kReferenceSize.y);
    }
    const UiBox screen{{0.0f, 0.0f}, screen_};
    for (SceneObject* root : {&engine.PersistentRoot(), &engine.SceneRoot()}) {
        for (const auto& child : root->Children()) {
            if (Live(*child) && IsUiRoot(*child)) {
                Visit(*child, safe_, screen, 0);
            }
        }
    }
    engine.Interface() = {scale_, safe_.min, safe_.max, cssUnit_ > 0.0f};
}

float UiLayout::FontPixels(float fontSize) const {
    if (cssUnit_ <= 0.0f) {
        return fontSize * scale_;
    }
    return std::max(fontSize * kTextCssPerReference, kMinTextCss) * cssUnit_;
}

UiBox UiLayout::Reachable(const SceneObject& object, UiBox box) const {
    const UiRect* rect = object.GetComponent<UiRect>();
    if (cssUnit_ <= 0.0f || (!Has<Button>(object) && !Has<Dropdown>(object) &&
                             (rect == nullptr || !rect->controlSized))) {
        return box;
    }
    const float least = kMinControlCss * cssUnit_;
    const UiBox given = box;
    const glm::vec2 centre = (box.min + box.max) * 0.5f;
    const glm::vec2 half = glm::max(box.max - box.min, glm::vec2(least)) * 0.5f;
    box = {centre - half, centre + half};
    // A control that lay in the safe area stays there, moved rather than cut (one
    // scrolled out of view stays out of it).
    for (int axis = 0; axis < 2; ++axis) {
        if (given.min[axis] < safe_.min[axis] || given.max[axis] > safe_.max[axis] ||
            box.max[axis] - box.min[axis] > safe_.max[axis] - safe_.min[axis]) {
            continue;
        }
        const float in = std::max(0.0f, safe_.min[axis] - box.min[axis]) -
                         std::max(0.0f, box.max[axis] - safe_.max[axis]);
        box.min[axis] += in;
        box.max[axis] += in;
    }
    return box;
}

// One of a parent's children with what its layout reads, each looked up once (a long list
// has thousands of rows).
struct UiLayout::Child {
    SceneObject* object = nullptr;
    UiRect* rect = nullptr;
    bool live = false;
    glm::vec2 scale{1.0f};
};

// Where a parent's next stacked child goes, and what its stacked children take so far.
// Elements without a rect in a free parent stack too, but only a column sums its rows.
struct UiLayout::Stack {
    const UiRect* rect = nullptr;  // the parent's
    bool column = false;
    bool fillsElement = false;  // rect-less children fill the parent (a control's label)
    float padding = 0.0f;       // screen pixels
    float spacing = 0.0f;       // screen pixels
    float cursor = 0.0f;        // from the top, screen pixels
    float content = 0.0f;       // a column's content height so far, screen pixels
    float stacked = 0.0f;       // the same in reference pixels, summed as ColumnHeight sums it
    int rows = 0;

    // A column's row of `reference` pixels is taken.
    void AddRow(float reference, float scale) {
        const float height = reference * scale;
        cursor += height + spacing;
        content += height + spacing;
        stacked += reference;
        ++rows;
    }
};

void UiLayout::Visit(SceneObject& object, const UiBox& parentBox, const UiBox& parentClip,
                     int depth) {
    UiRect* rect = object.GetComponent<UiRect>();
    const UiBox box = rect != nullptr && depth == 0
                          ? Anchored(*rect, parentBox, scale_, cssUnit_ > 0.0f)
                          : parentBox;
    const size_t index = AddNode(object, rect, box, parentClip, depth);
    const UiBox clip = ClipsChildren(rect) ? parentClip.Intersect(box) : parentClip;
    LayOutChildren(object, index, box, clip, depth + 1);
}

size_t UiLayout::AddNode(SceneObject& object, UiRect* rect, const UiBox& box, const UiBox& clip,
                         int depth) {
    Node node;
    node.object = &object;
    node.rect = rect;
    node.box = box;
    node.clip = clip;
    node.depth = depth;
    nodes_.push_back(node);
    return nodes_.size() - 1;
}

float UiLayout::LayOutChildren(SceneObject& parent, size_t parentNode, const UiBox& box,
                               const UiBox& clip, int depth) {
    Stack stack = StartStack(parent);
    for (const Child& child : InDrawingOrder(parent)) {
        if (child.live && Stacks(*child.object, child.rect)) {
            LayOutChild(stack, child, box, clip, depth);
        }
    }
    return stack.column ? FinishColumn(stack, parentNode) : 0.0f;
}

// The children with their rects, in drawing order: by sort order, then tree order.
std::vector<UiLayout::Child> UiLayout::InDrawingOrder(const SceneObject& parent) {
    const auto& children = parent.Children();
    std::vector<Child> ordered;
    ordered.reserve(children.size());
    bool sorted = true;
    for (size_t i = 0; i < children.size(); ++i) {
        // A long list's rows lie far apart in memory: their objects, component lists and
        // components are fetched ahead, a step at a time, so that their reads overlap.
        if (i + 12 < children.size()) {
            __builtin_prefetch(children[i + 12].get());
        }
        if (i + 8 < children.size()) {
            __builtin_prefetch(children[i + 8]->Components().data());
        }
        if (i + 4 < children.size()) {
            for (const auto& component : children[i + 4]->Components()) {
                __builtin_prefetch(component.get());
            }
        }
        SceneObject& c = *children[i];
        ordered.push_back({&c, c.GetComponent<UiRect>(), Live(c), glm::vec2(c.LocalScale())});
        const auto n = ordered.size();
        if (n > 1 && SortOrder(ordered[n - 1].rect) < SortOrder(ordered[n - 2].rect)) {
            sorted = false;
        }
    }
    if (!sorted) {
        std::stable_sort(ordered.begin(), ordered.end(), [](const Child& a, const Child& b) {
            return SortOrder(a.rect) < SortOrder(b.rect);
        });
    }
    return ordered;
}

UiLayout::Stack UiLayout::StartStack(const SceneObject& parent) const {
    Stack stack;
    stack.rect = parent.GetComponent<UiRect>();
    stack.column = stack.rect != nullptr && stack.rect->childLayout == UiRect::ChildLayout::Column;
    if (!stack.column) {
        stack.fillsElement = IsElement(parent);
        stack.spacing = kAutoGap * scale_;
        stack.cursor = kAutoGap * scale_;
        return stack;
    }
    const UiRect& rect = *stack.rect;
    stack.padding = rect.padding * scale_;
    stack.spacing = rect.spacing * scale_;
    // A column's room for the rows it does not hold comes before and after its children.
    stack.cursor = stack.padding + (rect.spaceBefore - rect.scroll) * scale_;
    stack.content = stack.padding + (rect.spaceBefore + rect.spaceAfter) * scale_;
    stack.stacked = 2.0f * rect.padding + rect.spaceBefore + rect.spaceAfter;
    return stack;
}

void UiLayout::LayOutChild(Stack& stack, const Child& child, const UiBox& box, const UiBox& clip,
                           int depth) {
    UiRect* const rect = child.rect;
    // A column stacked in this one whose height its own rows' layout measures (a list in a
    // scrolling panel), so that its rows are gone through once.
    bool measuredInside = false;
    UiBox childBox = stack.column ? PlaceInColumn(stack, child, box, clip, measuredInside)
                                  : PlaceFreely(stack, child, box);
    childBox = Reachable(*child.object, TowardsPivot(childBox, rect, child.scale));
    // What nothing of shows is not laid out: a column's row that lies wholly outside what
    // shows (its elements lie within it; a long list has thousands of rows), and the
    // children of an element that cuts them at a rectangle that does not show.
    const bool rowsOfData = stack.column && stack.rect->rowCount > 0;
    if (stack.column && !measuredInside && !rowsOfData && childBox.Outside(clip)) {
        return;
    }
    // The box is final here: a UiRect below the root is applied already.
    const size_t index = AddNode(*child.object, rect, childBox, clip, depth);
    const bool clipsChildren = ClipsChildren(rect);
    if (clipsChildren && childBox.Intersect(clip).Empty()) {
        if (rect->childLayout == UiRect::ChildLayout::Column) {
            // For ScrollBy.
            nodes_[index].contentHeight = ColumnHeight(*child.object, cssUnit_ > 0.0f) * scale_;
        }
        return;
    }
    const float inside = LayOutChildren(*child.object, index, childBox,
                                        clipsChildren ? clip.Intersect(childBox) : clip, depth + 1);
    if (measuredInside) {
        nodes_[index].box.min.y = childBox.max.y - inside * scale_;
        stack.AddRow(inside, scale_);
    }
}

// A column's child keeps its horizontal placement and takes the next row, as tall as
// RowHeight says; a column measured inside gets its height once its rows are laid out.
UiBox UiLayout::PlaceInColumn(Stack& stack, const Child& child, const UiBox& box, const UiBox& clip,
                              bool& measuredInside) const {
    const UiRect* rect = child.rect;
    const bool css = cssUnit_ > 0.0f;
    const UiBox across = rect != nullptr
                             ? Anchored(*rect, box, scale_, css)
                             : UiBox{box.min + kAutoSide * scale_, box.max - kAutoSide * scale_};
    const float top = box.max.y - stack.cursor;
    measuredInside = rect != nullptr && rect->fitContent &&
                     rect->childLayout == UiRect::ChildLayout::Column && !ClipsChildren(rect) &&
                     !IsScaled(child.scale) && top > clip.min.y && across.max.x > clip.min.x &&
                     across.min.x < clip.max.x;
    const float reference = measuredInside ? 0.0f : RowHeightOf(*child.object, rect, css);
    const float height = reference * scale_;
    if (!measuredInside) {
        stack.AddRow(reference, scale_);
    }
    return {{across.min.x, top - height}, {across.max.x, top}};
}

// A free parent's child sits where its rect anchors it; one without a rect fills the
// parent or is stacked top down in it.
UiBox UiLayout::PlaceFreely(Stack& stack, const Child& child, const UiBox& box) const {
    if (child.rect != nullptr) {
        return Anchored(*child.rect, box, scale_, cssUnit_ > 0.0f);
    }
    if (stack.fillsElement || !Has<Widget>(*child.object)) {
        // A control's label fills the control; a container without a widget of its
        // own (a panel) takes the parent's rectangle and stacks its own children.
        return box;
    }
    const float height = AutoHeight(*child.object) * scale_;
    const UiBox placed{{box.min.x + kAutoSide * scale_, box.max.y - stack.cursor - height},
                       {box.max.x - kAutoSide * scale_, box.max.y - stack.cursor}};
    stack.cursor += height + stack.spacing;
    return placed;
}

// Records the column's content height (for scrolling) and its own height (a scrolling
// column's view), and returns its stacked height in reference pixels.
float UiLayout::FinishColumn(const Stack& stack, size_t columnNode) {
    Node& node = nodes_[columnNode];
    node.contentHeight = stack.content - stack.spacing + stack.padding;
    if (stack.rect->scrollable && scale_ > 0.0f) {
        node.rect->viewHeight = node.box.Height() / scale_;
    }
    return stack.stacked + stack.rect->spacing * static_cast<float>(std::max(0, stack.rows - 1));
}

// Reference pixels of a column's stacked children, with its padding and spacing.
float UiLayout::ColumnHeight(const SceneObject& column, bool css) {
    const UiRect* rect = column.GetComponent<UiRect>();
    if (rect == nullptr) {
        return 0.0f;
    }
    float total = 2.0f * rect->padding + rect->spaceBefore + rect->spaceAfter;
    int count = 0;
    for (const auto& c : column.Children()) {
        const UiRect* r = c->GetComponent<UiRect>();
        if (Live(*c) && Stacks(*c, r)) {
            total += RowHeightOf(*c, r, css);
            ++count;
        }
    }
    return total + rect->spacing * static_cast<float>(std::max(0, count - 1));
}

float UiLayout::RowHeight(const SceneObject& row, bool css) {
    return RowHeightOf(row, row.GetComponent<UiRect>(), css);
}

float UiLayout::OffsetInScroller(const SceneObject& object, UiRect** scroller, bool css) {
    *scroller = nullptr;
    float offset = 0.0f;
    for (const SceneObject* o = &object; o->Parent() != nullptr; o = o->Parent()) {
        const SceneObject& parent = *o->Parent();
        UiRect* rect = parent.GetComponent<UiRect>();
        if (rect == nullptr || rect->childLayout != UiRect::ChildLayout::Column) {
            break;
        }
        offset += rect->padding + rect->spaceBefore;
        for (const auto& sibling : parent.Children()) {
            if (sibling.get() == o) {
                break;
            }
            const UiRect* r = sibling->GetComponent<UiRect>();
            if (Live(*sibling) && Stacks(*sibling, r)) {
                offset += RowHeightOf(*sibling, r, css) + rect->spacing;
            }
        }
        if (rect->scrollable) {
            *scroller = rect;
            break;
        }
    }
    return offset;
}

// A linear search. The result points into nodes_ and is good until the next Compute; a null object
// finds nothing, which HitTest relies on at the top of the tree.
const UiLayout::Node* UiLayout::Find(const SceneObject* object) const {
    for (const auto& n : nodes_) {
        if (n.object == object) {
            return &n;
        }
    }
    return nullptr;
}

void UiLayout::OpenDropdown(Dropdown& dropdown) {
    open_ = Ref<Dropdown>(dropdown);
}

void UiLayout::CloseDropdown() {
    open_ = nullptr;
}

// A dropdown that is inactive or has no node is reported as closed, but open_ is kept, so it
// counts as open again once it is back.
Dropdown* UiLayout::OpenedDropdown() const {
    Dropdown* d = open_.Get();
    return d != nullptr && d->IsActive() && Find(&d->Owner()) != nullptr ? d : nullptr;
}

std::vector<UiBox> UiLayout::DropdownEntries() const {
    std::vector<UiBox> out;
    const Dropdown* d = OpenedDropdown();
    if (d == nullptr) {
        return out;
    }
    const UiBox box = Find(&d->Owner())->box;
    const float h = box.Height();
    const float total = h * static_cast<float>(d->options.size());
    const bool below = box.min.y - total >= safe_.min.y || box.max.y + total > safe_.max.y;
    for (size_t i = 0; i < d->options.size(); ++i) {
        const float k = static_cast<float>(i);
        if (below) {
            out.push_back({{box.min.x, box.min.y - (k + 1) * h}, {box.max.x, box.min.y - k * h}});
        } else {
            out.push_back({{box.min.x, box.max.y + k * h}, {box.max.x, box.max.y + (k + 1) * h}});
        }
    }
    return out;
}

UiLayout::Hit UiLayout::HitTest(glm::vec2 p) const {
    // Entries have no nodes and are tested without any clip, ahead of everything else.
    if (Dropdown* open = OpenedDropdown()) {
        const auto entries = DropdownEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].Contains(p)) {
                return {HitKind::DropdownEntry, &open->Owner(), static_cast<int>(i)};
            }
        }
    }
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const Node& n = *it;
        // Visibility is asked again because an object may have been hidden since Compute.
        if (!n.box.Intersect(n.clip).Contains(p) || !n.object->ShownInHierarchy()) {
            continue;
        }
        // The control is the element itself or the nearest ancestor that is one (a press
        // on a button's label or icon presses the button).
        for (SceneObject* o = n.object; o != nullptr; o = o->Parent()) {
            if (auto* b = o->GetComponent<Button>(); b != nullptr && b->IsActive()) {
                // A button that isn't interactable still takes the press, so it doesn't reach what
                // lies behind.
                return {b->interactable ? HitKind::Button : HitKind::Blocked, o, -1};
            }
            if (auto* d = o->GetComponent<Dropdown>(); d != nullptr && d->IsActive()) {
                return {HitKind::Dropdown, o, -1};
            }
            // Ends the climb at a laid-out root, whose parent has no node.
            if (Find(o->Parent()) == nullptr) {
                break;
            }
        }
        // Without a control, only an image or a visible background stops the search; a bare text
        // label lets it go on to the nodes behind.
        const bool opaque = n.object->GetComponent<ImageWidget>() != nullptr ||
                            (n.rect != nullptr && n.rect->background.a > 0.0f);
        if (opaque) {
            return {HitKind::Blocked, n.object, -1};
        }
    }
    return {};
}

UiRect* UiLayout::ScrollerAt(glm::vec2 p) const {
    // Children follow their parents in the list, so going backwards finds an inner scroller before
    // the one around it.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (it->rect != nullptr && it->rect->scrollable &&
            it->box.Intersect(it->clip).Contains(p) && it->object->ShownInHierarchy()) {
            return it->rect;
        }
    }
    return nullptr;
}

void UiLayout::ScrollBy(UiRect& column, float screenPixels) const {
    const Node* n = Find(&column.Owner());
    if (n == nullptr || scale_ <= 0.0f) {
        return;
    }
    const float maxScroll = std::max(0.0f, (n->contentHeight - n->box.Height()) / scale_);
    const float scroll = std::clamp(column.scroll + screenPixels / scale_, 0.0f, maxScroll);
    if (scroll != column.scroll && column.Owner().GetEngine() != nullptr) {
        column.Owner().GetEngine()->MarkPictureChanged();
    }
    column.scroll = scroll;
}

}  // namespace wf
