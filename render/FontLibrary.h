#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace wf {

// The interface's fonts: one typeface in four styles, rasterised with FreeType into
// grey-level glyph bitmaps that are cached by style, pixel size and glyph. Text is shaped
// before it is set: with HarfBuzz where the build has it (the desktop), which substitutes
// the font's ligatures (fi, fl, ff are in every one of the app's languages) and kerns;
// without (a build that lacks it), each character's glyph is kerned with the font's kerning
// table. Both measure with the font's unhinted advances, so the two lay text out alike.
class FontLibrary {
  public:
    enum class Style { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

    struct Glyph {
        int width = 0;  // bitmap size in pixels
        int height = 0;
        int left = 0;  // from the pen to the bitmap's left edge
        int top = 0;   // from the baseline up to the bitmap's top edge
        float advance = 0.0f;
        std::vector<uint8_t> bitmap;  // rows from the top down, one byte of coverage a pixel
    };

    // The DejaVu fonts shipped with the system ($WAYFABLE_FONTS overrides the folder).
    static std::string DefaultFolder();

    // Opens DejaVuSans, -Bold, -Oblique and -BoldOblique in `folder`. Without the regular
    // face it throws a PlatformError naming the file; a missing bold or oblique face is
    // stood in for by the regular one.
    explicit FontLibrary(const std::string& folder = DefaultFolder());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // A glyph placed by shaping: the font's glyph index, the text position it stands
    // for, its offset from the pen and how far it moves the pen, in pixels.
    struct Shaped {
        unsigned glyph = 0;
        size_t cluster = 0;  // index of its first character in the shaped text
        float xOffset = 0.0f;
        float yOffset = 0.0f;  // upwards
        float advance = 0.0f;
    };

    // A character's glyph; characters the font lacks get its missing-glyph box.
    const Glyph& GetGlyph(Style style, int pixelSize, char32_t code);
    // A glyph by its index in the face, as shaping gives it.
    const Glyph& GetGlyphByIndex(Style style, int pixelSize, unsigned glyph);
    // Shapes text of one style (a word, without line breaks) at a pixel size.
    std::vector<Shaped> Shape(Style style, int pixelSize, std::u32string_view text);
    // Whether Shape uses HarfBuzz in this build.
    static bool ShapesWithHarfBuzz();
    // Distance between two baselines, and from the top of a line to its baseline.
    float LineHeight(Style style, int pixelSize);
    float Ascender(Style style, int pixelSize);
    float Kerning(Style style, int pixelSize, char32_t left, char32_t right);

  private:
    void SetSize(Style style, int pixelSize);
    void Release();
    const Glyph& Load(Style style, int pixelSize, unsigned glyph);

    void* library_ = nullptr;
    void* faces_[4] = {nullptr, nullptr, nullptr, nullptr};
    // HarfBuzz fonts of the faces (unused in a build without HarfBuzz).
    [[maybe_unused]] void* shapers_[4] = {nullptr, nullptr, nullptr, nullptr};
    int currentSize_[4] = {0, 0, 0, 0};
    int use_[4] = {0, 1, 2, 3};                               // the face each style is drawn with
    std::map<std::tuple<int, int, unsigned>, Glyph> glyphs_;  // by face, size, glyph index
};

}  // namespace wf
