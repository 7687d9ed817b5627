// The interface pass: quads through the painter, texts laid out and set from the atlas.

#include "render/InterfacePass.h"

#include <algorithm>
#include <cmath>

#include "render/InterfaceDrawList.h"
#include "render/QuadPainter.h"
#include "render/TextLayout.h"
#include "render/TextureStore.h"

namespace wf {

// Draws the interface list in its own order, so later items lie over earlier ones. Draw hands each
// quad to the painter and each text to DrawText, which takes a layout from the cache, lets
// SetGlyphs turn it into quads in the shared glyphVertices_, and has the painter draw them. Each
// text refills that buffer, so it has to be drawn before the next is set. The painter's EndPass
// closes the list, even an empty one.
int InterfacePass::Draw(const InterfaceDrawList& list) {
    int draws = 0;
    for (const InterfaceDrawItem& item : list.items) {
        if (item.kind == InterfaceDrawItem::Kind::Text) {
            draws += DrawText(item) ? 1 : 0;
            continue;
        }
        QuadPainter::Quad quad;
        quad.box = item.box;
        quad.clip = item.clip;
        quad.color = item.color;
        quad.radius = item.radius;
        // Without a valid picture the texture is 0, which the painter takes as a quad of plain
        // colour.
        quad.texture = item.texture.Valid() ? textures_.Prepare(item.texture) : 0;
        quad.uvMin = item.uvMin;
        quad.uvMax = item.uvMax;
        quad.angleDegrees = item.angleDegrees;
        quad.opaqueTexture = item.opaqueTexture;
        draws += painter_.Draw(quad) ? 1 : 0;
    }
    painter_.EndPass();
    return draws;
}

bool InterfacePass::DrawText(const InterfaceDrawItem& item) {
    // Comes before the first glyph lookup: the quads hold atlas coordinates until they are drawn,
    // so a restart halfway through a text would leave the earlier ones pointing at old places.
    atlas_.RestartIfFull();
    const UiBox& box = item.box;
    const float width = std::max(1.0f, box.Width() - 2.0f * item.padding);
    // Small boxes (a one-line label) keep little room above and below the text.
    const float vertical = std::min(item.padding, box.Height() * 0.08f);
    // A box 20 high with padding 12 keeps min(12, 1.6) = 1.6 above and below, leaving 16.8 for the
    // text. The floor of 1 keeps the size positive when padding eats the box.
    const float height = std::max(1.0f, box.Height() - 2.0f * vertical);
    const int asked = static_cast<int>(std::lround(item.fontPixels));
    // Text that does not fit is set smaller (TextLayout::Fit).
    const TextLayout::Block& block =
        texts_.Get({item.text, item.rich, asked, width, height}, [&] {
            // The key holds all that this layout is made from. Colour, position and alignment stay
            // out of it, as they are applied when the glyphs are set.
            return TextLayout::Fit(fonts_, TextLayout::Parse(item.text, item.rich),
                                   asked, width, height);
        });
    float top = box.max.y - vertical;
    if (item.align == InterfaceDrawItem::Align::Left ||
        item.align == InterfaceDrawItem::Align::Centre) {
        // y grows upwards: a block 20 high in a box from 100 to 140 gets its top at 130. Other
        // alignments hang from the padded top edge.
        top = box.max.y - (box.Height() - block.height) * 0.5f;
    }
    SetGlyphs(item, block, top);
    if (glyphVertices_.empty()) {
        return false;
    }
    painter_.DrawGlyphs(glyphVertices_, item.clip, atlas_.Texture());
    return true;
}

void InterfacePass::SetGlyphs(const InterfaceDrawItem& item, const TextLayout::Block& block,
                              float top) {
    const UiBox& box = item.box;
    const bool centred = item.align == InterfaceDrawItem::Align::Centre ||
                         item.align == InterfaceDrawItem::Align::Top;
    std::vector<float>& data = glyphVertices_;
    data.clear();
    for (const auto& g : block.glyphs) {
        const GlyphAtlas::Slot& slot = atlas_.Glyph(fonts_, g.style, block.pixelSize, g.glyph);
        // A glyph without pixels, such as a space, needs no quad; the pens of the others already
        // stand where they belong.
        if (slot.width == 0 || slot.height == 0) {
            continue;
        }
        const auto lineIndex = static_cast<size_t>(std::max(0, g.line));
        const float lineWidth =
            lineIndex < block.lineWidths.size() ? block.lineWidths[lineIndex] : block.width;
        float left = box.min.x + item.padding;
        if (centred) {
            // Each line is centred by its own width, and padding plays no part: a line of 80 in a
            // box of 200 starts 60 from the left.
            left = box.min.x + (box.Width() - lineWidth) * 0.5f;
        }
        // The pen is rounded before the slot's offset is added, so that glyphs start on whole
        // pixels: 10.4 + 5.3 becomes 16, then the offset.
        const float x0 = std::round(left + g.pen.x) + static_cast<float>(slot.left);
        const float y1 = std::round(top - g.pen.y) + static_cast<float>(slot.top);
        const float x1 = x0 + static_cast<float>(slot.width);
        const float y0 = y1 - static_cast<float>(slot.height);
        // A glyph's own colour replaces the item's, but the item's alpha still multiplies in, so
        // coloured words fade along with the rest.
        const glm::vec4 c =
            g.hasColor ? glm::vec4(glm::vec3(g.color), g.color.a * item.color.a) : item.color;
        const float quad[6][4] = {
            {x0, y0, slot.uvMin.x, slot.uvMax.y}, {x1, y0, slot.uvMax.x, slot.uvMax.y},
            {x1, y1, slot.uvMax.x, slot.uvMin.y}, {x0, y0, slot.uvMin.x, slot.uvMax.y},
            {x1, y1, slot.uvMax.x, slot.uvMin.y}, {x0, y1, slot.uvMin.x, slot.uvMin.y}};
        for (const auto& v : quad) {
            data.insert(data.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
        }
    }
}

}  // namespace wf
