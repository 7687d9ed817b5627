// Text layout: rich-text tags parsed, UTF-8 decoded, lines wrapped and fitted.

#include "render/TextLayout.h"

#include <algorithm>
#include <cstdint>

#include "platform/HexColor.h"

namespace wf {

namespace {

// The combined case is tested first, since either single test would otherwise take bold italic
// text and lose the other flag.
FontLibrary::Style StyleOf(bool bold, bool italic) {
    if (bold && italic)
        return FontLibrary::Style::BoldItalic;
    if (bold)
        return FontLibrary::Style::Bold;
    if (italic)
        return FontLibrary::Style::Italic;
    return FontLibrary::Style::Regular;
}

}  // namespace

// Never fails: malformed input turns into U+FFFD marks, and the loop moves on by at least one byte
// each turn. Each code point comes from one or more bytes, so the byte count reserved is always
// enough.
std::u32string TextLayout::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t code = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            // A stray continuation byte, or one of 0xF8 and above, cannot start a character and is
            // replaced alone.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The sequence would run past the end of the text. Only its first byte is replaced here;
        // the bytes left over are then judged on their own.
        if (i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six low bits: C3 A9 starts as 0x03, and 0x03 << 6 | 0x29
            // gives 0xE9.
            code = (code << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so the byte that broke the sequence is read again as
            // a possible start: C3 41 gives U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Plain text always gives one run, even when empty; rich text gives a run for each stretch between
// known tags, and none when no characters remain. Tags must match exactly, in lower case and
// without inner spaces.
std::vector<TextLayout::Run> TextLayout::Parse(std::string_view text, bool rich) {
    std::vector<Run> runs;
    if (!rich) {
        runs.push_back({DecodeUtf8(text)});
        return runs;
    }
    // Depths rather than flags, so that nested tags close one at a time: in <b><b>x</b>y</b> the y
    // is still bold. A stray closing tag stops at zero.
    int bold = 0;
    int italic = 0;
    std::vector<glm::vec4> colors;
    std::string pending;
    // Ends the current run with the style in force, so each tag must call it before changing that
    // style. Neighbouring tags leave no empty run between them.
    auto flush = [&] {
        if (pending.empty()) {
            return;
        }
        Run run;
        run.text = DecodeUtf8(pending);
        run.bold = bold > 0;
        run.italic = italic > 0;
        run.hasColor = !colors.empty();
        if (run.hasColor) {
            run.color = colors.back();
        }
        runs.push_back(std::move(run));
        pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag == "i") {
                    flush();
                    ++italic;
                } else if (tag == "/i") {
                    flush();
                    italic = std::max(0, italic - 1);
                } else if (const auto parsed = tag.substr(0, 7) == "color=#"
                                                   ? ParseHexColor(tag.substr(7))
                                                   : std::nullopt) {
                    flush();
                    // The innermost colour wins, and closing it brings back the one around it. A
                    // colour that does not parse leaves its tag in the text as written.
                    colors.push_back(*parsed);
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) {
                        colors.pop_back();
                    }
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the '<' of an unknown tag is taken, and scanning resumes right after it. In "a < b
        // <b>c" the first try reads " b <b" and fails, yet the real <b> is still found. Bytes are
        // gathered undecoded; cutting at '<' cannot split a character, as UTF-8 uses ASCII bytes
        // for nothing else.
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

namespace {

struct Char {
    char32_t code;
    // Index into the runs the text was flattened from, which must stay unchanged while it is used.
    size_t run;
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The characters of the runs in one sequence, so that a word may span runs.
std::vector<Char> Flatten(const std::vector<TextLayout::Run>& runs) {
    std::vector<Char> chars;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (char32_t c : runs[r].text) {
            chars.push_back({c, r});
        }
    }
    return chars;
}

// Where the word that starts at `begin` ends: at the next space or the text's end.
size_t WordEnd(const std::vector<Char>& chars, size_t begin) {
    size_t end = begin;
    while (end < chars.size() && !IsSpace(chars[end].code)) {
        ++end;
    }
    return end;
}

// A word's glyphs: each stretch of one run shaped on its own.
struct WordGlyph {
    FontLibrary::Shaped shaped;
    char32_t code;
    size_t run;
};

// Splits the word where the run changes, because the style may change there, and sets `width` to
// the sum of all advances. Glyphs are therefore never joined across runs.
std::vector<WordGlyph> ShapeWord(FontLibrary& fonts, const std::vector<TextLayout::Run>& runs,
                                 const std::vector<Char>& chars, size_t begin, size_t end,
                                 int pixelSize, float& width) {
    std::vector<WordGlyph> out;
    width = 0.0f;
    size_t start = begin;
    while (start < end) {
        size_t stop = start;
        while (stop < end && chars[stop].run == chars[start].run) {
            ++stop;
        }
        const auto& run = runs[chars[start].run];
        std::u32string piece;
        for (size_t k = start; k < stop; ++k) {
            piece.push_back(chars[k].code);
        }
        for (const auto& g : fonts.Shape(StyleOf(run.bold, run.italic), pixelSize, piece)) {
            // The cluster serves as an index into the piece, held within its end. The piece has at
            // least one character here, so size() - 1 cannot wrap.
            const size_t at = std::min(g.cluster, piece.size() - 1);
            out.push_back({g, piece[at], chars[start].run});
            width += g.advance;
        }
        start = stop;
    }
    return out;
}

}  // namespace

// Gives zero for text that is empty or all spaces, which lets Fit skip its first shrinking loop
// for any width not below zero.
float TextLayout::LongestWord(FontLibrary& fonts, const std::vector<Run>& runs, int pixelSize) {
    const std::vector<Char> chars = Flatten(runs);
    float longest = 0.0f;
    size_t i = 0;
    while (i < chars.size()) {
        if (IsSpace(chars[i].code)) {
            ++i;
            continue;
        }
        const size_t end = WordEnd(chars, i);
        float width = 0.0f;
        ShapeWord(fonts, runs, chars, i, end, pixelSize, width);
        longest = std::max(longest, width);
        i = end;
    }
    return longest;
}

// Fills lines greedily, word by word. Every line has the Regular style's height and ascender,
// whatever styles it holds, so baselines stay evenly spaced.
TextLayout::Block TextLayout::Arrange(FontLibrary& fonts, const std::vector<Run>& runs,
                                      int pixelSize, float maxWidth) {
    Block block;
    block.pixelSize = pixelSize;
    block.lineHeight = fonts.LineHeight(FontLibrary::Style::Regular, pixelSize);
    const float ascender = fonts.Ascender(FontLibrary::Style::Regular, pixelSize);
    const std::vector<Char> chars = Flatten(runs);

    int line = 0;
    float x = 0.0f;
    auto place = [&](char32_t code, unsigned glyph, size_t run, glm::vec2 offset, float advance) {
        PlacedGlyph g;
        g.code = code;
        g.glyph = glyph;
        g.style = StyleOf(runs[run].bold, runs[run].italic);
        // y grows downwards from the block's top, so a glyph's upward offset is subtracted from
        // the baseline.
        g.pen = {x + offset.x, ascender + static_cast<float>(line) * block.lineHeight - offset.y};
        g.line = line;
        g.hasColor = runs[run].hasColor;
        g.color = runs[run].color;
        block.glyphs.push_back(g);
        x += advance;
    };
    auto newLine = [&] {
        // x is taken as the finished line's width, so trailing spaces must be trimmed before the
        // call.
        block.lineWidths.push_back(x);
        ++line;
        x = 0.0f;
    };

    size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i].code;
        if (c == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t') {
            // Spaces at the start of a wrapped line are dropped.
            if (x > 0.0f || block.lineWidths.empty() || i == 0 || chars[i - 1].code == '\n') {
                const auto style = StyleOf(runs[chars[i].run].bold, runs[chars[i].run].italic);
                const auto space = fonts.Shape(style, pixelSize, U" ");
                // A tab is placed as a single space and recorded as ' ', so the trimming below
                // catches it too.
                place(' ', space.empty() ? 0 : space[0].glyph, chars[i].run, {0.0f, 0.0f},
                      space.empty() ? 0.0f : space[0].advance);
            }
            ++i;
            continue;
        }
        const size_t end = WordEnd(chars, i);
        float wordWidth = 0.0f;
        const auto word = ShapeWord(fonts, runs, chars, i, end, pixelSize, wordWidth);
        // With a limit of 100, a line at 70 that ends in a 10-wide space cannot take a 40-wide
        // word: the space is removed, 60 is recorded, and the word starts the next line.
        if (x > 0.0f && x + wordWidth > maxWidth) {
            // Trailing spaces do not count in the line's width.
            while (!block.glyphs.empty() && block.glyphs.back().code == ' ' &&
                   block.glyphs.back().line == line) {
                // A space is placed without an offset, so its pen is the x from before its
                // advance.
                x = block.glyphs.back().pen.x;
                block.glyphs.pop_back();
            }
            newLine();
        }
        for (const WordGlyph& g : word) {
            // Breaks inside a word only when the word is wider than a whole line: at a limit of
            // 50, glyphs 20 wide go two to a line. Asking for x above zero leaves at least one
            // glyph on a line, however narrow the limit.
            if (x > 0.0f && x + g.shaped.advance > maxWidth && wordWidth > maxWidth) {
                newLine();
            }
            place(g.code, g.shaped.glyph, g.run, {g.shaped.xOffset, g.shaped.yOffset},
                  g.shaped.advance);
        }
        i = end;
    }
    // The last line has no break to record it, so even empty text counts as one line and has a
    // height.
    block.lineWidths.push_back(x);
    for (float w : block.lineWidths) {
        block.width = std::max(block.width, w);
    }
    block.height = block.lineHeight * static_cast<float>(block.lineWidths.size());
    return block;
}

// Shrinks first until the longest word fits the width, then until the wrapped lines fit the
// height. At the smallest size it stops regardless, so the block returned may still overflow.
TextLayout::Block TextLayout::Fit(FontLibrary& fonts, const std::vector<Run>& runs, int pixelSize,
                                 float width, float height) {
    int px = std::max(6, pixelSize);
    const int smallest = std::max(6, px / 2);
    while (LongestWord(fonts, runs, px) > width && px > smallest) {
        // Rounding down makes every step at least one pixel, so the loop ends: 25 goes to 22, 19,
        // 17, 15, 13 and then 12, the floor.
        px = std::max(smallest, static_cast<int>(static_cast<float>(px) * 0.9f));
    }
    Block block = Arrange(fonts, runs, px, width);
    while (block.height > height && px > smallest) {
        px = std::max(smallest, static_cast<int>(static_cast<float>(px) * 0.9f));
        block = Arrange(fonts, runs, px, width);
    }
    return block;
}

}  // namespace wf
