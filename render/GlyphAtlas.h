#pragma once

// The glyph atlas: one single-channel texture into which glyphs are packed on shelves as
// labels first use them, and where each glyph set at a pixel size lies in it. When the
// atlas fills it starts again, between labels only (Restart), so that no label is drawn
// with glyphs of another's. Owns the texture.

#include <cstdint>
#include <unordered_map>

#include <glm/glm.hpp>

#include "render/FontLibrary.h"

namespace wf {

class GlyphAtlas {
  public:
    struct Slot {
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
        int width = 0, height = 0, left = 0, top = 0;  // empty: nothing to draw
    };

    GlyphAtlas();  // makes the texture: a GL context must be current
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Where `glyph` of `style` at `size` pixels lies, set into the atlas if new.
    const Slot& Glyph(FontLibrary& fonts, FontLibrary::Style style, int size, unsigned glyph);
    // Starts the atlas again when it is mostly full; call before a label, never within one.
    void RestartIfFull();
    unsigned Texture() const { return texture_; }

  private:
    static constexpr int kSize = 2048;
    unsigned texture_ = 0;
    glm::ivec2 shelf_{0, 0};
    int shelfHeight_ = 0;
    std::unordered_map<uint64_t, Slot> slots_;
};

}  // namespace wf
