#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace wf {

// The interface's fonts: one typeface in four styles, rasterised with FreeType into
// grey-level glyph bitmaps that are cached by style, pixel size and character.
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

    // A character's glyph; characters the font lacks get its missing-glyph box.
    const Glyph& GetGlyph(Style style, int pixelSize, char32_t code);
    // Distance between two baselines, and from the top of a line to its baseline.
    float LineHeight(Style style, int pixelSize);
    float Ascender(Style style, int pixelSize);
    float Kerning(Style style, int pixelSize, char32_t left, char32_t right);

  private:
    void SetSize(Style style, int pixelSize);
    void Release();

    void* library_ = nullptr;
    void* faces_[4] = {nullptr, nullptr, nullptr, nullptr};
    int currentSize_[4] = {0, 0, 0, 0};
    int use_[4] = {0, 1, 2, 3};  // the face each style is drawn with
    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
};

}  // namespace wf
