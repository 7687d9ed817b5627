#pragma once

// Draws the interface's draw list over the scene: quads through the quad painter, texts
// laid out (kept from frame to frame, as shaping is most of what a label costs) and set
// from the glyph atlas. Owns the atlas and the laid-out texts.

#include <vector>

#include "render/GlyphAtlas.h"
#include "render/TextLayoutCache.h"

namespace wf {

class FontLibrary;
class QuadPainter;
class TextureStore;
struct InterfaceDrawItem;
struct InterfaceDrawList;

class InterfacePass {
  public:
    InterfacePass(FontLibrary& fonts, QuadPainter& painter, TextureStore& textures)
        : fonts_(fonts), painter_(painter), textures_(textures) {}

    // Returns how many draws it made (none for a list whose texts have no glyphs).
    int Draw(const InterfaceDrawList& list);

  private:
    bool DrawText(const InterfaceDrawItem& item);
    // The glyph quads of a laid-out text in `item`'s box, into glyphVertices_.
    void SetGlyphs(const InterfaceDrawItem& item, const TextLayout::Block& block, float top);

    FontLibrary& fonts_;
    QuadPainter& painter_;
    TextureStore& textures_;
    GlyphAtlas atlas_;
    TextLayoutCache texts_;
    std::vector<float> glyphVertices_;
};

}  // namespace wf
