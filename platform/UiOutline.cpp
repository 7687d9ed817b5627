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

// Whether a press somewhere on the shown part of `box` reaches `object` (a panel over it,
// or another control, may take every press).
bool Reachable(const UiLayout& layout, const UiBox& box, const SceneObject& object) {
    const glm::vec2 size = box.max - box.min;
    for (const glm::vec2 share : kProbes) {
        const UiLayout::Hit hit = layout.HitTest(box.min + share * size);
        if (hit.object == &object &&
            (hit.kind == UiLayout::HitKind::Button || hit.kind == UiLayout::HitKind::Dropdown)) {
            return true;
        }
    }
    return false;
}

// Whether some of a text's shown part is not under another panel or control (a modal
// panel hides what is behind it from presses and from reading alike).
bool Uncovered(const UiLayout& layout, const UiBox& box, const SceneObject& object) {
    const glm::vec2 size = box.max - box.min;
    for (const glm::vec2 share : kProbes) {
        const UiLayout::Hit hit = layout.HitTest(box.min + share * size);
        if (hit.kind == UiLayout::HitKind::None || Within(object, *hit.object)) {
            return true;
        }
    }
    return false;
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
    std::vector<Item> items;
    // The lists and entries met so far, by object, for the items inside them.
    std::unordered_map<const SceneObject*, int> containers;
    // The entries met so far of each list of rows, by the list's item.
    std::unordered_map<int, size_t> rowsSeen;
    const auto containerOf = [&](const SceneObject& o) {
        // Interfaces are shallow; the bound only guards against a cycle that cannot be.
        int hops = 0;
        for (const SceneObject* p = o.Parent(); p != nullptr && hops < 256;
             p = p->Parent(), ++hops) {
            if (const auto it = containers.find(p); it != containers.end()) {
                return it->second;
            }
        }
        return -1;
    };
    for (const UiLayout::Node& node : layout.Nodes()) {
        SceneObject& object = *node.object;
        const SceneObject* parent = object.Parent();
        Item item;
        item.object = &object;
        item.box = node.box;
        const UiBox shown = node.box.Intersect(node.clip);
        item.cut = shown.Empty();
        item.parent = containerOf(object);
        if (node.box.Empty()) {
            continue;  // drawn nowhere
        }
        // A control that presses cannot reach is left out, unless it is only scrolled
        // away (a press reaches it once it is scrolled back).
        if (IsControl(object) && !item.cut && !Reachable(layout, shown, object)) {
            continue;
        }
        if (const auto* dropdown = object.GetComponent<Dropdown>()) {
            item.kind = Kind::Dropdown;
            item.dropdown = dropdown;
            item.open = layout.OpenedDropdown() == dropdown;
            for (const auto& child : object.Children()) {
                if (const TextLabel* caption = child->ShownSelf() ? ShownLabel(*child) : nullptr) {
                    item.text = PlainText(caption->text);
                    break;
                }
            }
        } else if (object.GetComponent<Button>() != nullptr) {
            item.kind = Kind::Button;
            if (const TextLabel* own = ShownLabel(object)) {
                item.text = PlainText(own->text);
            }
            for (const auto& child : object.Children()) {
                if (!item.text.empty()) {
                    break;
                }
                if (!child->ShownSelf() || IsControl(*child)) {
                    continue;
                }
                if (const TextLabel* label = ShownLabel(*child)) {
                    item.text = PlainText(label->text);
                } else if (const auto* image = child->GetComponent<ImageWidget>();
                           image != nullptr && !item.icon && image->Shown()) {
                    item.icon = image->Shown();
                }
            }
            if (const auto* image = object.GetComponent<ImageWidget>();
                image != nullptr && !item.icon) {
                item.icon = image->Shown();
            }
        } else if (parent != nullptr && item.parent >= 0 &&
                   items[static_cast<size_t>(item.parent)].kind == Kind::List &&
                   items[static_cast<size_t>(item.parent)].object == parent) {
            item.kind = Kind::ListEntry;
            // The rows of such a list are its stacked children in order, all laid out.
            if (const auto* rows = parent->GetComponent<UiRect>();
                rows != nullptr && rows->rowCount > 0) {
                const size_t place = rows->firstRow + rowsSeen[item.parent]++;
                item.setSize = rows->rowCount;
                item.posInSet = std::min(place + 1, rows->rowCount);
            }
        } else if (const TextLabel* label = ShownLabel(object)) {
            // A control's label is its name, not a text of its own.
            if (parent != nullptr && IsControl(*parent)) {
                continue;
            }
            if (!item.cut && !Uncovered(layout, shown, object)) {
                continue;
            }
            item.kind = Kind::Text;
            item.text = PlainText(label->text);
        } else if (IsList(object)) {
            item.kind = Kind::List;
        } else {
            continue;  // a panel, an image or a group: nothing of its own to read
        }
        if (item.kind == Kind::List || item.kind == Kind::ListEntry) {
            containers[&object] = static_cast<int>(items.size());
        }
        items.push_back(std::move(item));
    }
    // A list or entry with nothing left to read in it goes too. Children come after their
    // container, so one backward pass sees every child before its container.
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

}  // namespace wf
