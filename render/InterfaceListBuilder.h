#pragma once

// Builds the interface's draw list from the frame's layout, without GL: for each element
// that may show, its panel, its image or control, a dropdown's text and arrow, a label's
// text; then the open dropdown's entries over everything else.

#include "render/InterfaceDrawList.h"

namespace wf {

class TextureStore;

class InterfaceListBuilder {
  public:
    // Fills `list` anew; pictures are handed out by `textures`.
    static void Build(const UiLayout& layout, TextureStore& textures, InterfaceDrawList& list);
    // Whether anything a node draws may show: one wholly outside what its clip shows (a
    // card scrolled out of the list, an element off the screen) is neither shaped nor drawn.
    static bool Shows(const UiLayout::Node& node);

  private:
    InterfaceListBuilder(const UiLayout& layout, TextureStore& textures, InterfaceDrawList& list)
        : layout_(layout), textures_(textures), list_(list) {}
    void AddNode(const UiLayout::Node& node);
    void AddControls(const UiLayout::Node& node, float radius);
    void AddOpenDropdown();
    void AddQuad(InterfaceDrawItem item);
    void AddText(const UiLayout::Node& node, std::string_view text, bool rich, const UiBox& box,
                 glm::vec4 color, float fontPixels, InterfaceDrawItem::Align align,
                 float padding);

    const UiLayout& layout_;
    TextureStore& textures_;
    InterfaceDrawList& list_;
};

}  // namespace wf
