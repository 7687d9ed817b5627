// The glyph atlas's texture and its shelf packing.

#include "render/GlyphAtlas.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace wf {

GlyphAtlas::GlyphAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<uint8_t> zero(static_cast<size_t>(kSize) * static_cast<size_t>(kSize), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
    glDeleteTextures(1, &texture_);
}

void GlyphAtlas::RestartIfFull() {
    // With kSize 2048 the limit is row 1792, so a label starts with at least 256 rows below the
    // current shelf's top. Clearing slots_ ends every Slot reference that Glyph returned before.
    if (shelf_.y > kSize * 7 / 8) {
        slots_.clear();
        shelf_ = {0, 0};
        shelfHeight_ = 0;
    }
}

const GlyphAtlas::Slot& GlyphAtlas::Glyph(FontLibrary& fonts, FontLibrary::Style style, int size,
                                          unsigned glyph) {
    // The style sits from bit 56, the size in bits 32 to 55 and the glyph index in the low 32, so
    // the parts stay apart while the size is non-negative and below 2^24.
    const uint64_t key =
        (static_cast<uint64_t>(style) << 56) | (static_cast<uint64_t>(size) << 32) | glyph;
    if (auto it = slots_.find(key); it != slots_.end()) {
        return it->second;
    }
    const FontLibrary::Glyph& g = fonts.GetGlyphByIndex(style, size, glyph);
    Slot slot;
    slot.width = g.width;
    slot.height = g.height;
    slot.left = g.left;
    slot.top = g.top;
    // A glyph without pixels, such as a space, takes no room on a shelf, but its slot is still
    // cached.
    if (g.width > 0 && g.height > 0 && g.width < kSize && g.height < kSize) {
        // At x 2040 a glyph 10 wide would need 2051 columns, so a new shelf opens one row below
        // the tallest glyph of this one.
        if (shelf_.x + g.width + 1 > kSize) {
            shelf_ = {0, shelf_.y + shelfHeight_ + 1};
            shelfHeight_ = 0;
        }
        if (shelf_.y + g.height + 1 > kSize) {
            // The atlas is full: the glyph is left out until the atlas starts again.
            slot.width = slot.height = 0;
            // The empty slot is cached too, so repeated lookups neither rasterise nor try to pack
            // it again.
            return slots_.emplace(key, slot).first->second;
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Bitmap rows are tightly packed; GL's default alignment of 4 would skew glyphs whose
        // width is no multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelf_.x, shelf_.y, g.width, g.height, GL_RED,
                        GL_UNSIGNED_BYTE, g.bitmap.data());
        const float inv = 1.0f / static_cast<float>(kSize);
        slot.uvMin = glm::vec2(shelf_) * inv;
        slot.uvMax = glm::vec2(shelf_ + glm::ivec2(g.width, g.height)) * inv;
        // The spare column keeps linear filtering from picking up the next glyph's edge.
        shelf_.x += g.width + 1;
        shelfHeight_ = std::max(shelfHeight_, g.height);
    }
    return slots_.emplace(key, slot).first->second;
}

}  // namespace wf
