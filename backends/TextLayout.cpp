/*
 * Turns a text, optionally marked up with tags, into glyphs with pen positions, wrapped to a
 * width. Parse walks the bytes, takes out the tags it knows and has DecodeUtf8 turn what lies
 * between them into runs of one style and colour. Arrange then joins the runs into one row of
 * characters, breaks it into lines and measures the characters through the caller's FontLibrary.
 * Nothing is kept between calls: the runs carry all that Arrange knows of the text.
 */
#include "backends/TextLayout.h"

#include <algorithm>
#include <cstdint>

namespace wf {

namespace {

FontLibrary::Style StyleOf(bool bold, bool italic) {
    if (bold && italic)
        return FontLibrary::Style::BoldItalic;
    if (bold)
        return FontLibrary::Style::Bold;
    if (italic)
        return FontLibrary::Style::Italic;
    return FontLibrary::Style::Regular;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes RRGGBB or RRGGBBAA; without the last pair alpha stays 1. Pairs are divided by 255, so
// "ff8000" gives 1, 0.502, 0. `out` is written only on success.
bool ParseColor(std::string_view hex, glm::vec4& out) {
    if (hex.size() != 6 && hex.size() != 8) {
        return false;
    }
    float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace

// Broken input does not fail: a bad byte gives one U+FFFD and reading goes on at the very next
// byte, so the continuation bytes left of a cut-off sequence each give their own. E2 82 at the end
// of the text yields two; E2 82 AC yields U+20AC.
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
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte sits at i + extra, so this test keeps the loop below inside
        // the text.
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
            code = (code << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Without `rich`, tags stay as text in a single run. With it, bold and italic are nesting depths
// and colours a stack, so a closing tag brings back what was in force outside it: after two
// opening b tags and one closing, text is still bold. Surplus closing tags change nothing.
std::vector<TextLayout::Run> TextLayout::Parse(std::string_view text, bool rich) {
    std::vector<Run> runs;
    if (!rich) {
        runs.push_back({DecodeUtf8(text)});
        return runs;
    }
    int bold = 0;
    int italic = 0;
    std::vector<glm::vec4> colors;
    std::string pending;
    // Has to run before a tag changes the style, as the run takes the style in force now. Adjacent
    // tags leave `pending` empty and so make no empty runs.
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
                glm::vec4 color;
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
                } else if (tag.substr(0, 7) == "color=#" && ParseColor(tag.substr(7), color)) {
                    flush();
                    colors.push_back(color);
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) {
                        colors.pop_back();
                    }
                } else {
                    // An unknown tag, or a colour that does not parse, stays in the text: its '<'
                    // is copied like other characters and the scan goes on behind it.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

TextLayout::Block TextLayout::Arrange(FontLibrary& fonts, const std::vector<Run>& runs,
                                      int pixelSize, float maxWidth) {
    Block block;
    block.pixelSize = pixelSize;
    block.lineHeight = fonts.LineHeight(FontLibrary::Style::Regular, pixelSize);
    const float ascender = fonts.Ascender(FontLibrary::Style::Regular, pixelSize);

    // Flatten into styled characters so that a word may span runs.
    struct Char {
        char32_t code;
        size_t run;
    };
    std::vector<Char> chars;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (char32_t c : runs[r].text) {
            chars.push_back({c, r});
        }
    }
    auto styleOf = [&](size_t r) { return StyleOf(runs[r].bold, runs[r].italic); };
    auto advanceOf = [&](const Char& c) {
        return fonts.GetGlyph(styleOf(c.run), pixelSize, c.code).advance;
    };

    int line = 0;
    float x = 0.0f;
    auto place = [&](const Char& c) {
        PlacedGlyph g;
        g.code = c.code;
        g.style = styleOf(c.run);
        g.pen = {x, ascender + static_cast<float>(line) * block.lineHeight};
        g.hasColor = runs[c.run].hasColor;
        g.color = runs[c.run].color;
        block.glyphs.push_back(g);
        x += advanceOf(c);
    };
    // Keeps `line` equal to the number of widths recorded, so an empty `lineWidths` means the
    // first line.
    auto newLine = [&] {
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
                place({' ', chars[i].run});
            }
            ++i;
            continue;
        }
        size_t end = i;
        float wordWidth = 0.0f;
        while (end < chars.size() && chars[end].code != ' ' && chars[end].code != '\n' &&
               chars[end].code != '\t') {
            wordWidth += advanceOf(chars[end]);
            ++end;
        }
        // A word moves down only if something precedes it on the line; otherwise a word too wide
        // for a whole line would leave an empty line above itself.
        if (x > 0.0f && x + wordWidth > maxWidth) {
            // Trailing spaces do not count in the line's width.
            while (!block.glyphs.empty() && block.glyphs.back().code == ' ' &&
                   block.glyphs.back().pen.y ==
                       ascender + static_cast<float>(line) * block.lineHeight) {
                // x returns to where the space began, so the recorded width ends with the last
                // word.
                x = block.glyphs.back().pen.x;
                block.glyphs.pop_back();
            }
            newLine();
        }
        // A word wider than maxWidth is cut between characters: at a width of 100, five characters
        // of 30 give three on one line and two on the next. Since a break needs x above 0, a
        // character that is too wide alone is still placed instead of breaking again and again.
        for (size_t k = i; k < end; ++k) {
            if (x > 0.0f && x + advanceOf(chars[k]) > maxWidth && wordWidth > maxWidth) {
                newLine();
            }
            place(chars[k]);
        }
        i = end;
    }
    // newLine records finished lines only, so the last is added here; empty text thus has one line
    // of width 0 and the height of one line.
    block.lineWidths.push_back(x);
    for (float w : block.lineWidths) {
        block.width = std::max(block.width, w);
    }
    block.height = block.lineHeight * static_cast<float>(block.lineWidths.size());
    return block;
}

}  // namespace wf
