#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "render/FontLibrary.h"

namespace wf {

// Lays out a label's text: rich-text tags, line breaks and word wrap, in pixels with the
// origin at the top left of the text block and y growing downwards.
class TextLayout {
  public:
    // A stretch of text in one style. Without a colour tag the label's colour applies.
    struct Run {
        std::u32string text;
        bool bold = false;
        bool italic = false;
        bool hasColor = false;
        glm::vec4 color{1.0f};
    };

    struct PlacedGlyph {
        char32_t code = 0;   // the first character the glyph stands for
        unsigned glyph = 0;  // the font's glyph, as shaping chose it (a ligature, say)
        FontLibrary::Style style = FontLibrary::Style::Regular;
        glm::vec2 pen{0.0f};  // the glyph's origin on its baseline
        int line = 0;
        bool hasColor = false;
        glm::vec4 color{1.0f};
    };

    struct Block {
        std::vector<PlacedGlyph> glyphs;
        std::vector<float> lineWidths;
        float lineHeight = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        int pixelSize = 0;
    };

    // UTF-8 to code points; a malformed byte becomes U+FFFD.
    static std::u32string DecodeUtf8(std::string_view text);
    // With `rich`, the tags <b>, <i> and <color=#rrggbb> (or #rrggbbaa) and their closing
    // tags change the style; anything else that looks like a tag stays as text.
    static std::vector<Run> Parse(std::string_view text, bool rich);
    // Places the runs at `pixelSize`, breaking lines at '\n' and wrapping words at
    // `maxWidth` (a word longer than a line is broken between glyphs). Words are shaped
    // (FontLibrary::Shape), each stretch of one style on its own.
    static Block Arrange(FontLibrary& fonts, const std::vector<Run>& runs, int pixelSize,
                         float maxWidth);
    // The width of the runs' widest word at `pixelSize`, shaped as Arrange shapes it.
    static float LongestWord(FontLibrary& fonts, const std::vector<Run>& runs, int pixelSize);
    // Arranges the runs in a box of `width` × `height`: at `pixelSize`, or smaller, down to
    // half of it (and no less than 6), first until the longest word fits on a line, then
    // until all the lines fit in the height. The block's pixelSize is the size chosen.
    static Block Fit(FontLibrary& fonts, const std::vector<Run>& runs, int pixelSize, float width,
                     float height);
};

}  // namespace wf
