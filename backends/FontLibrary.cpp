/*
 * Opens up to four faces of one typeface with FreeType and turns characters into cached coverage
 * bitmaps and metrics. The constructor loads the faces and fills use_, which maps each asked style
 * to the face that draws it, and the lookups go through that table. SetSize has to run before
 * glyphs, metrics or kerning are read, because a FreeType face holds one current size at a time.
 * FreeType reports these distances in 64ths of a pixel, hence the divisions by 64.
 */
#include "backends/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

#include "platform/PlatformError.h"

namespace wf {

namespace {
FT_Face Face(void* p) {
    return static_cast<FT_Face>(p);
}
// The order follows the values of Style, which index faces_ and use_ directly.
constexpr const char* kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                   "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
}  // namespace

std::string FontLibrary::DefaultFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("WAYFABLE_FONTS"); env != nullptr && *env != '\0') {
        return env;
    }
    return "/usr/share/fonts/truetype/dejavu";
}

FontLibrary::FontLibrary(const std::string& folder) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        throw PlatformError("FreeType could not be initialised");
    }
    library_ = library;
    for (int i = 0; i < 4; ++i) {
        const std::string path = folder + "/" + kFiles[i];
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
            faces_[i] = face;
        } else if (i == 0) {
            // The destructor does not run for an object whose constructor throws, so the library
            // is freed here.
            Release();
            throw PlatformError("Cannot read the font \"" + path + "\"");
        }
    }
    // A style whose face is missing is drawn with the nearest one there is: bold italic
    // with bold, then every style with the regular face.
    for (int i = 0; i < 4; ++i) {
        // With only the regular and bold files present, use_ becomes 0, 1, 0, 1.
        use_[i] = faces_[i] != nullptr ? i : (i == 3 && faces_[1] != nullptr ? 1 : 0);
    }
}

FontLibrary::~FontLibrary() {
    Release();
}

void FontLibrary::Release() {
    // Faces go before the library that owns them. The handles are nulled, so a second call does
    // nothing.
    for (auto*& f : faces_) {
        if (f != nullptr) {
            FT_Done_Face(Face(f));
            f = nullptr;
        }
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(library_));
        library_ = nullptr;
    }
}

void FontLibrary::SetSize(Style style, int pixelSize) {
    // The size is remembered per face, not per style: two styles sharing a face also share its
    // current size.
    const int i = use_[static_cast<int>(style)];
    if (currentSize_[i] != pixelSize) {
        FT_Set_Pixel_Sizes(Face(faces_[i]), 0, static_cast<FT_UInt>(pixelSize));
        currentSize_[i] = pixelSize;
    }
}

const FontLibrary::Glyph& FontLibrary::GetGlyph(Style style, int pixelSize, char32_t code) {
    const auto key = std::make_tuple(static_cast<int>(style), pixelSize, code);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    SetSize(style, pixelSize);
    FT_Face face = Face(faces_[use_[static_cast<int>(style)]]);
    Glyph glyph;
    // A character that fails to load leaves an empty glyph, which is cached as well and so not
    // tried again.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        glyph.bitmap.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            // The pitch, the distance between rows in memory, may exceed the width, so rows are
            // copied one by one.
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            std::copy(row, row + glyph.width,
                      glyph.bitmap.begin() + static_cast<long>(y) * glyph.width);
        }
    }
    // Map entries do not move when others are added, so the returned reference outlives later
    // calls.
    return glyphs_.emplace(key, std::move(glyph)).first->second;
}

float FontLibrary::LineHeight(Style style, int pixelSize) {
    SetSize(style, pixelSize);
    return static_cast<float>(Face(faces_[use_[static_cast<int>(style)]])->size->metrics.height) /
           64.0f;
}

float FontLibrary::Ascender(Style style, int pixelSize) {
    SetSize(style, pixelSize);
    return static_cast<float>(Face(faces_[use_[static_cast<int>(style)]])->size->metrics.ascender) /
           64.0f;
}

float FontLibrary::Kerning(Style style, int pixelSize, char32_t left, char32_t right) {
    FT_Face face = Face(faces_[use_[static_cast<int>(style)]]);
    if (!FT_HAS_KERNING(face)) {
        return 0.0f;
    }
    SetSize(style, pixelSize);
    FT_Vector k{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_DEFAULT, &k);
    return static_cast<float>(k.x) / 64.0f;
}

}  // namespace wf
