// The interface's draw list from the layout: panels, images, controls and texts.

#include "render/InterfaceListBuilder.h"

#include <algorithm>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/Rotation.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "render/TextureStore.h"

namespace wf {

namespace {

// Interface colours for controls that carry no picture of their own.
constexpr glm::vec4 kButtonColor{0.13f, 0.45f, 0.85f, 1.0f};
constexpr glm::vec4 kDropdownColor{0.15f, 0.18f, 0.24f, 0.96f};
constexpr glm::vec4 kEntryColor{0.10f, 0.12f, 0.16f, 0.98f};
// The font size of an element laid out without a rect of its own.
constexpr float kDefaultFontSize = 30.0f;
constexpr std::string_view kDropdownArrow = "\xE2\x96\xBE";

// An index outside the options yields an empty view, which AddText then drops. Otherwise the view
// points at the option's own characters, so the options must stay unchanged while the list is in
// use.
std::string_view SelectedOption(const Dropdown& dropdown) {
    const int i = dropdown.SelectedIndex();
    return i >= 0 && static_cast<size_t>(i) < dropdown.options.size()
               ? std::string_view(dropdown.options[static_cast<size_t>(i)])
               : std::string_view();
}

}  // namespace

bool InterfaceListBuilder::Shows(const UiLayout::Node& node) {
    if (node.clip.Empty()) {
        return false;
    }
    if (!node.box.Outside(node.clip)) {
        return true;
    }
    // A turned image reaches beyond its rectangle, up to the circle through its corners.
    const SceneObject& o = *node.object;
    // glm's quaternion constructor takes w first, so this compares with no rotation. Without a
    // turn or an image, the rectangle test above is final.
    if (o.LocalRotation() == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) ||
        o.GetComponent<ImageWidget>() == nullptr) {
        return false;
    }
    const glm::vec2 centre = (node.box.min + node.box.max) * 0.5f;
    // Half the diagonal: a 60 by 80 box gives 50, so the square tested is 100 wide around the same
    // centre.
    const float reach = glm::length(node.box.max - node.box.min) * 0.5f;
    return !UiBox{centre - reach, centre + reach}.Outside(node.clip);
}

// The list is refilled in place, and clearing keeps its storage for the next frame. Nodes are
// added in layout order and the open dropdown last, because append order is draw order.
void InterfaceListBuilder::Build(const UiLayout& layout, TextureStore& textures,
                                 InterfaceDrawList& list) {
    list.items.clear();
    InterfaceListBuilder builder(layout, textures, list);
    for (const UiLayout::Node& node : layout.Nodes()) {
        if (Shows(node)) {
            builder.AddNode(node);
        }
    }
    builder.AddOpenDropdown();
}

// The item is taken by value, so a caller can go on changing its own copy and add it again.
void InterfaceListBuilder::AddQuad(InterfaceDrawItem item) {
    if (item.box.Empty() || item.box.Intersect(item.clip).Empty() || item.color.a <= 0.0f) {
        return;
    }
    item.kind = InterfaceDrawItem::Kind::Quad;
    list_.items.push_back(item);
}

// The clip and object come from the node but the box is passed apart, which lets a dropdown place
// its option and its arrow in different parts of one node. The characters aren't copied: `text`
// must outlive the list.
void InterfaceListBuilder::AddText(const UiLayout::Node& node, std::string_view text, bool rich,
                                   const UiBox& box, glm::vec4 color, float fontPixels,
                                   InterfaceDrawItem::Align align, float padding) {
    if (text.empty() || box.Empty() || color.a <= 0.0f) {
        return;
    }
    InterfaceDrawItem item;
    item.kind = InterfaceDrawItem::Kind::Text;
    item.object = node.object;
    item.box = box;
    item.clip = node.clip;
    item.color = color;
    item.text = text;
    item.rich = rich;
    item.fontPixels = fontPixels;
    item.align = align;
    item.padding = padding;
    list_.items.push_back(item);
}

// Adds the background first, then the controls, then the label, so that each lies over the one
// before. A node without a rect has no background and falls back to default font size, alignment
// and corner radii.
void InterfaceListBuilder::AddNode(const UiLayout::Node& node) {
    const float s = layout_.Scale();
    const UiRect* rect = node.rect;
    InterfaceDrawItem panel;
    panel.object = node.object;
    panel.box = node.box;
    panel.clip = node.clip;
    if (rect != nullptr && rect->background.a > 0.0f) {
        panel.color = rect->background;
        panel.radius = rect->cornerRadius * s;
        AddQuad(panel);
    }
    AddControls(node, rect != nullptr ? rect->cornerRadius * s : 0.0f);
    const auto* label = node.object->GetComponent<TextLabel>();
    if (label != nullptr && label->IsActive()) {
        glm::vec4 c = label->color;
        c.a *= label->Opacity();
        const float fontPixels = layout_.FontPixels(rect != nullptr ? rect->fontSize
                                                                    : kDefaultFontSize);
        // The cast relies on the rect's alignment values having the same numbers as TopLeft, Left,
        // Centre, Top; reordering either enum would silently move texts.
        const auto align = rect != nullptr ? static_cast<InterfaceDrawItem::Align>(rect->textAlign)
                                           : InterfaceDrawItem::Align::Centre;
        AddText(node, label->text, label->richText, node.box, c, fontPixels, align, 12.0f * s);
    }
}

// An image or a button, and a dropdown.
void InterfaceListBuilder::AddControls(const UiLayout::Node& node, float radius) {
    const SceneObject& o = *node.object;
    const float s = layout_.Scale();
    const bool hasRect = node.rect != nullptr;
    InterfaceDrawItem quad;
    quad.object = node.object;
    quad.box = node.box;
    quad.clip = node.clip;
    quad.radius = radius;
    const auto* image = o.GetComponent<ImageWidget>();
    const auto* button = o.GetComponent<Button>();
    // An active image wins over a button on the same object, whose own colour is then not drawn.
    if (image != nullptr && image->IsActive()) {
        quad.color = image->color;
        quad.color.a *= image->Opacity();
        // The fill amount shows that share of the image from its left edge.
        const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
        // The box and the texture range shrink by the same share, so the picture is cropped, not
        // squeezed: 200 pixels at a fill of 0.25 become 50, showing the left quarter.
        quad.box.max.x = quad.box.min.x + quad.box.Width() * fill;
        quad.uvMax = {fill, 1.0f};
        quad.texture = textures_.Acquire(image->Shown());
        // The object's turn about the screen's normal turns the image (spinners).
        quad.angleDegrees = QuatToEuler(o.LocalRotation()).z;
        AddQuad(quad);
    } else if (button != nullptr && button->IsActive()) {
        glm::vec4 c = kButtonColor * button->color;
        if (!button->interactable) {
            // The grey replaces the button's tint, but its alpha still counts: a tint alpha of 1
            // gives 0.8, and an opacity of 0.5 then brings it to 0.4.
            c = glm::vec4(glm::vec3(0.45f), 0.8f * c.a);
        }
        c.a *= button->Opacity();
        quad.color = c;
        // AddNode passes a radius of 0 when there is no rect, so the default is chosen by the
        // rect's presence; a rect with square corners keeps them.
        quad.radius = hasRect ? radius : 14.0f * s;
        AddQuad(quad);
    }
    const auto* dropdown = o.GetComponent<Dropdown>();
    if (dropdown == nullptr || !dropdown->IsActive()) {
        return;
    }
    // The copy keeps the object and clip, but the image branch may have cut the box and set a
    // texture, range and angle. Each is put back below; a further field set above for images would
    // need the same.
    InterfaceDrawItem box = quad;
    box.color = kDropdownColor * dropdown->color;
    box.color.a *= dropdown->Opacity();
    box.box = node.box;
    box.radius = hasRect ? radius : 10.0f * s;
    box.texture = {};
    box.uvMax = glm::vec2(1.0f);
    box.angleDegrees = 0.0f;
    AddQuad(box);
    const float fontPixels = layout_.FontPixels(hasRect ? node.rect->fontSize : kDefaultFontSize);
    UiBox textBox = node.box;
    // Room for the arrow scales with the height: at 50 pixels high the text stops 40 short of the
    // right edge, while the arrow is centred in the last 45.
    textBox.max.x -= node.box.Height() * 0.8f;
    const glm::vec4 textColor(1.0f, 1.0f, 1.0f, dropdown->Opacity());
    AddText(node, SelectedOption(*dropdown), false, textBox, textColor, fontPixels,
            InterfaceDrawItem::Align::Left, 20.0f * s);
    UiBox arrow = node.box;
    arrow.min.x = node.box.max.x - node.box.Height() * 0.9f;
    AddText(node, kDropdownArrow, false, arrow, textColor, fontPixels,
            InterfaceDrawItem::Align::Centre, 0.0f);
}

// The open dropdown's entries lie over everything else.
void InterfaceListBuilder::AddOpenDropdown() {
    Dropdown* open = layout_.OpenedDropdown();
    if (open == nullptr) {
        return;
    }
    const auto entries = layout_.DropdownEntries();
    // The dropdown's node may be absent or have no rect, and both cases use the default font size.
    const UiLayout::Node* node = layout_.Find(&open->Owner());
    const float fontPixels = layout_.FontPixels(
        node != nullptr && node->rect != nullptr ? node->rect->fontSize : kDefaultFontSize);
    const UiBox screen{{0, 0}, layout_.ScreenSize()};
    const float s = layout_.Scale();
    // Both lengths bound the loop: with five boxes and three options, three entries are drawn.
    for (size_t i = 0; i < entries.size() && i < open->options.size(); ++i) {
        const bool selected = static_cast<int>(i) == open->SelectedIndex();
        InterfaceDrawItem entry;
        entry.box = entries[i];
        entry.clip = screen;
        entry.color = selected ? kButtonColor : kEntryColor;
        AddQuad(entry);
        // AddText reads only the object and clip from the node and keeps no pointer to it, so a
        // temporary one will do.
        UiLayout::Node at;
        at.clip = screen;
        AddText(at, open->options[i], false, entries[i], glm::vec4(1.0f), fontPixels,
                InterfaceDrawItem::Align::Left, 20.0f * s);
    }
}

}  // namespace wf
