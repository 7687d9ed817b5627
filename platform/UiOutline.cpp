#include "platform/UiOutline.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"

namespace wf {

namespace {

bool IsControl(const SceneObject& o) {
    return o.GetComponent<Button>() != nullptr || o.GetComponent<Dropdown>() != nullptr;
}

// A label or an image that draws nothing is not read either.
bool Visible(const Widget& widget) {
    return widget.Opacity() > 0.0f && widget.color.a > 0.0f;
}

const TextLabel* ShownLabel(const SceneObject& o) {
    const auto* label = o.GetComponent<TextLabel>();
    return label != nullptr && Visible(*label) && !label->text.empty() ? label : nullptr;
}

bool IsTag(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') {
        tag.remove_prefix(1);
    }
    return tag == "b" || tag == "i" || tag == "color" || tag.substr(0, 6) == "color=";
}

// Where an element is tried for presses: its middle and near its corners, in shares of
// its shown rectangle.
constexpr glm::vec2 kProbes[] = {
    {0.5f, 0.5f}, {0.15f, 0.15f}, {0.85f, 0.15f}, {0.15f, 0.85f}, {0.85f, 0.85f}};

bool Within(const SceneObject& object, const SceneObject& ancestor) {
    for (const SceneObject* p = &object; p != nullptr; p = p->Parent()) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

bool IsColumn(const SceneObject* o) {
    const auto* rect = o != nullptr ? o->GetComponent<UiRect>() : nullptr;
    return rect != nullptr && rect->childLayout == UiRect::ChildLayout::Column;
}

// A list: a scrolling column of entries, or each column stacked in a scrolling column
// (several lists that scroll as one).
bool IsList(const SceneObject& o) {
    if (!IsColumn(&o)) {
        return false;
    }
    const auto scrolls = [](const SceneObject* c) {
        return IsColumn(c) && c->GetComponent<UiRect>()->scrollable;
    };
    if (scrolls(o.Parent())) {
        return true;
    }
    return scrolls(&o) && std::none_of(o.Children().begin(), o.Children().end(),
                                       [](const auto& c) { return IsColumn(c.get()); });
}

// Whether a press at one of the probes of `box` gives a hit that `test` takes.
template <typename Test>
bool AnyProbe(const UiLayout& layout, const UiBox& box, Test test) {
    const glm::vec2 size = box.max - box.min;
    for (const glm::vec2 share : kProbes) {
        if (test(layout.HitTest(box.min + share * size))) {
            return true;
        }
    }
    return false;
}

// Whether a press somewhere on the shown part of `box` reaches `object` (a panel over it,
// or another control, may take every press).
bool Reachable(const UiLayout& layout, const UiBox& box, const SceneObject& object) {
    return AnyProbe(layout, box, [&](const UiLayout::Hit& hit) {
        return hit.object == &object &&
               (hit.kind == UiLayout::HitKind::Button || hit.kind == UiLayout::HitKind::Dropdown);
    });
}

// Whether some of a text's shown part is not under another panel or control (a modal
// panel hides what is behind it from presses and from reading alike).
bool Uncovered(const UiLayout& layout, const UiBox& box, const SceneObject& object) {
    return AnyProbe(layout, box, [&](const UiLayout::Hit& hit) {
        return hit.kind == UiLayout::HitKind::None || Within(object, *hit.object);
    });
}

using Item = UiOutline::Item;
using Kind = UiOutline::Kind;

// A dropdown's name: the text of its first child that shows one.
std::string DropdownCaption(const SceneObject& dropdown) {
    for (const auto& child : dropdown.Children()) {
        if (const TextLabel* caption = child->ShownSelf() ? ShownLabel(*child) : nullptr) {
            return UiOutline::PlainText(caption->text);
        }
    }
    return {};
}

// A button's name: its own text, else that of a child that shows one (not of a control
// inside it); without text, the picture of its icon or its own.
void NameButton(Item& item, const SceneObject& button) {
    if (const TextLabel* own = ShownLabel(button)) {
        item.text = UiOutline::PlainText(own->text);
    }
    for (const auto& child : button.Children()) {
        if (!item.text.empty()) {
            break;
        }
        if (!child->ShownSelf() || IsControl(*child)) {
            continue;
        }
        if (const TextLabel* label = ShownLabel(*child)) {
            item.text = UiOutline::PlainText(label->text);
        } else if (const auto* image = child->GetComponent<ImageWidget>();
                   image != nullptr && !item.icon && image->Shown()) {
            item.icon = image->Shown();
        }
    }
    if (const auto* image = button.GetComponent<ImageWidget>(); image != nullptr && !item.icon) {
        item.icon = image->Shown();
    }
}

// The walk over the laid-out nodes in tree order: the items read so far, and the lists
// and entries among them that later items sit in.
class OutlineWalk {
  public:
    explicit OutlineWalk(const UiLayout& layout) : layout_(layout) {}

    void Read(const UiLayout::Node& node);
    std::vector<Item>& Items() { return items_; }

  private:
    int ContainerOf(const SceneObject& object) const;
    // Gives the item its kind and what it says; false for what has nothing to read.
    bool Describe(Item& item, const UiBox& shown);
    bool IsEntryOfList(const Item& item) const;

    const UiLayout& layout_;
    std::vector<Item> items_;
    // The lists and entries met so far, by object, for the items inside them.
    std::unordered_map<const SceneObject*, int> containers_;
    // The entries met so far of each list of rows, by the list's item.
    std::unordered_map<int, size_t> rowsSeen_;
};

void OutlineWalk::Read(const UiLayout::Node& node) {
    if (node.box.Empty()) {
        return;  // drawn nowhere
    }
    SceneObject& object = *node.object;
    Item item;
    item.object = &object;
    item.box = node.box;
    const UiBox shown = node.box.Intersect(node.clip);
    item.cut = shown.Empty();
    item.parent = ContainerOf(object);
    // A control that presses cannot reach is left out, unless it is only scrolled
    // away (a press reaches it once it is scrolled back).
    if (IsControl(object) && !item.cut && !Reachable(layout_, shown, object)) {
        return;
    }
    if (!Describe(item, shown)) {
        return;
    }
    if (item.kind == Kind::List || item.kind == Kind::ListEntry) {
        containers_[&object] = static_cast<int>(items_.size());
    }
    items_.push_back(std::move(item));
}

int OutlineWalk::ContainerOf(const SceneObject& object) const {
    // Interfaces are shallow; the bound only guards against a cycle that cannot be.
    int hops = 0;
    for (const SceneObject* p = object.Parent(); p != nullptr && hops < 256;
         p = p->Parent(), ++hops) {
        if (const auto it = containers_.find(p); it != containers_.end()) {
            return it->second;
        }
    }
    return -1;
}

bool OutlineWalk::Describe(Item& item, const UiBox& shown) {
    const SceneObject& object = *item.object;
    const SceneObject* parent = object.Parent();
    if (const auto* dropdown = object.GetComponent<Dropdown>()) {
        item.kind = Kind::Dropdown;
        item.dropdown = dropdown;
        item.open = layout_.OpenedDropdown() == dropdown;
        item.text = DropdownCaption(object);
        return true;
    }
    if (object.GetComponent<Button>() != nullptr) {
        item.kind = Kind::Button;
        NameButton(item, object);
        return true;
    }
    if (IsEntryOfList(item)) {
        item.kind = Kind::ListEntry;
        // The rows of such a list are its stacked children in order, all laid out.
        if (const auto* rows = parent->GetComponent<UiRect>();
            rows != nullptr && rows->rowCount > 0) {
            const size_t place = rows->firstRow + rowsSeen_[item.parent]++;
            item.setSize = rows->rowCount;
            item.posInSet = std::min(place + 1, rows->rowCount);
        }
        return true;
    }
    if (const TextLabel* label = ShownLabel(object)) {
        // A control's label is its name, not a text of its own.
        if (parent != nullptr && IsControl(*parent)) {
            return false;
        }
        if (!item.cut && !Uncovered(layout_, shown, object)) {
            return false;
        }
        item.kind = Kind::Text;
        item.text = UiOutline::PlainText(label->text);
        return true;
    }
    if (IsList(object)) {
        item.kind = Kind::List;
        return true;
    }
    return false;  // a panel, an image or a group: nothing of its own to read
}

// Whether the item is a stacked child of the list it sits in.
bool OutlineWalk::IsEntryOfList(const Item& item) const {
    const SceneObject* parent = item.object->Parent();
    if (parent == nullptr || item.parent < 0) {
        return false;
    }
    const Item& container = items_[static_cast<size_t>(item.parent)];
    return container.kind == Kind::List && container.object == parent;
}

// A list or entry with nothing left to read in it goes too; the kept items' parents are
// renumbered. Children come after their container, so one backward pass sees every child
// before its container.
std::vector<Item> WithoutEmptyContainers(std::vector<Item>& items) {
    std::vector<bool> keep(items.size(), false);
    for (size_t i = items.size(); i-- > 0;) {
        const Item& item = items[i];
        if (item.kind != Kind::List && item.kind != Kind::ListEntry) {
            keep[i] = true;
        }
        if (keep[i] && item.parent >= 0) {
            keep[static_cast<size_t>(item.parent)] = true;
        }
    }
    std::vector<int> moved(items.size(), -1);
    std::vector<Item> kept;
    kept.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (keep[i]) {
            moved[i] = static_cast<int>(kept.size());
            kept.push_back(std::move(items[i]));
            Item& item = kept.back();
            item.parent = item.parent >= 0 ? moved[static_cast<size_t>(item.parent)] : -1;
        }
    }
    return kept;
}

}  // namespace

std::string UiOutline::PlainText(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t end = text.find('>', i + 1);
            if (end != std::string::npos &&
                IsTag(std::string_view(text).substr(i + 1, end - i - 1))) {
                i = end;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

std::vector<UiOutline::Item> UiOutline::Of(const UiLayout& layout) {
    OutlineWalk walk(layout);
    for (const UiLayout::Node& node : layout.Nodes()) {
        walk.Read(node);
    }
    return WithoutEmptyContainers(walk.Items());
}

}  // namespace wf
