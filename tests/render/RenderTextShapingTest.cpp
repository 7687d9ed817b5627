#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/FontLibrary.h"
#include "render/TextLayout.h"

namespace wf {
namespace {

float SumOfAdvances(FontLibrary& fonts, std::u32string_view text) {
    float sum = 0.0f;
    for (char32_t c : text) {
        sum += fonts.GetGlyph(FontLibrary::Style::Regular, 30, c).advance;
    }
    return sum;
}

float ShapedWidth(const std::vector<FontLibrary::Shaped>& glyphs) {
    float width = 0.0f;
    for (const auto& g : glyphs) {
        width += g.advance;
    }
    return width;
}

// Pairs the font kerns are set closer than their glyphs' advances add up to, in both
// forms of shaping.
TEST(TextShapingTest, KernedPairsSitCloser) {
    FontLibrary fonts;
    for (const std::u32string pair : {U"AV", U"To", U"Vo", U"Ty"}) {
        const auto shaped = fonts.Shape(FontLibrary::Style::Regular, 30, pair);
        ASSERT_EQ(shaped.size(), 2u);
        EXPECT_LT(ShapedWidth(shaped), SumOfAdvances(fonts, pair) - 1.0f);
    }
    const auto plain = fonts.Shape(FontLibrary::Style::Regular, 30, U"nn");
    EXPECT_NEAR(ShapedWidth(plain), SumOfAdvances(fonts, U"nn"), 0.05f);
}

// With HarfBuzz the font's ligatures replace their letters, in a word of each of the
// app's languages, and the layout places the ligature as one glyph.
TEST(TextShapingTest, LigaturesReplaceTheirLettersInEveryLanguage) {
    if (!FontLibrary::ShapesWithHarfBuzz()) {
        GTEST_SKIP() << "this build shapes without HarfBuzz: one glyph a character";
    }
    FontLibrary fonts;
    for (const std::u32string word : {U"Eiffel", U"fica", U"fiestas", U"fleuve", U"fiume"}) {
        const auto shaped = fonts.Shape(FontLibrary::Style::Regular, 30, word);
        EXPECT_LT(shaped.size(), word.size()) << std::string(word.begin(), word.end());
    }
    const auto block =
        TextLayout::Arrange(fonts, TextLayout::Parse("le fleuve", false), 30, 1000.0f);
    ASSERT_EQ(block.glyphs.size(), 8u);  // "fl" is one glyph
    EXPECT_EQ(block.glyphs[3].code, U'f');
    EXPECT_NE(block.glyphs[3].glyph,
              fonts.Shape(FontLibrary::Style::Regular, 30, U"f").front().glyph);
    EXPECT_EQ(block.glyphs[4].code, U'e');
}

}  // namespace
}  // namespace wf
