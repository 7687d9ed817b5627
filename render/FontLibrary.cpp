// The fonts: FreeType faces per style, glyph bitmaps cached, text shaped.

#include "render/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#ifndef WF_HAVE_HARFBUZZ
#define WF_HAVE_HARFBUZZ 0
#endif
#if WF_HAVE_HARFBUZZ
#include <hb-ft.h>
#include <hb.h>
#endif

#include <cstdlib>

#include "platform/PlatformError.h"

namespace wf {

namespace {
// The class keeps FreeType's handles as void pointers, which spares its header FreeType's own;
// this casts one back.
FT_Face Face(void* p) {
    return static_cast<FT_Face>(p);
}
// Advances and kerning are measured unhinted, in both forms of shaping.
constexpr FT_Int32 kMeasureFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING;
// Indexed by the value of Style, as faces_ and use_ are, so the order here must follow the enum.
constexpr const char* kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                   "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
}  // namespace

std::string FontLibrary::DefaultFolder() {
    // A variable set to an empty string counts as unset.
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
            // opened above is closed here.
            Release();
            throw PlatformError("Cannot read the font \"" + path + "\"");
        }
    }
    // A style whose face is missing is drawn with the nearest one there is: bold italic
    // with bold, then every style with the regular face.
    for (int i = 0; i < 4; ++i) {
        // With only the regular and bold files present, use_ becomes {0, 1, 0, 1}. The regular
        // face is certain to be loaded by now, so faces_[use_[style]] is never null, which the
        // methods below rely on without checking.
        use_[i] = faces_[i] != nullptr ? i : (i == 3 && faces_[1] != nullptr ? 1 : 0);
    }
#if WF_HAVE_HARFBUZZ
    for (int i = 0; i < 4; ++i) {
        if (faces_[i] != nullptr) {
            // The HarfBuzz font takes its own reference to the face, and the face stays alive
            // until both have let go.
            hb_font_t* font = hb_ft_font_create_referenced(Face(faces_[i]));
            hb_ft_font_set_load_flags(font, kMeasureFlags);
            shapers_[i] = font;
        }
    }
#endif
}

bool FontLibrary::ShapesWithHarfBuzz() {
    return WF_HAVE_HARFBUZZ != 0;
}

FontLibrary::~FontLibrary() {
    Release();
}

// Shapers go first, then faces, then the library, because each depends on the next. The pointers
// are cleared, so calling it again does nothing.
void FontLibrary::Release() {
#if WF_HAVE_HARFBUZZ
    for (auto*& shaper : shapers_) {
        if (shaper != nullptr) {
            hb_font_destroy(static_cast<hb_font_t*>(shaper));
            shaper = nullptr;
        }
    }
#endif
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

// A face holds one size at a time, so whatever reads scaled values from it calls this first. The
// size is remembered by face, not by style, since two styles may share a face.
void FontLibrary::SetSize(Style style, int pixelSize) {
    const int i = use_[static_cast<int>(style)];
    if (currentSize_[i] != pixelSize) {
        FT_Set_Pixel_Sizes(Face(faces_[i]), 0, static_cast<FT_UInt>(pixelSize));
        currentSize_[i] = pixelSize;
#if WF_HAVE_HARFBUZZ
        // HarfBuzz keeps scale values taken from the face and would go on shaping at the old size
        // without being told.
        if (shapers_[i] != nullptr) {
            hb_ft_font_changed(static_cast<hb_font_t*>(shapers_[i]));
        }
#endif
    }
}

const FontLibrary::Glyph& FontLibrary::GetGlyph(Style style, int pixelSize, char32_t code) {
    FT_Face face = Face(faces_[use_[static_cast<int>(style)]]);
    return Load(style, pixelSize, FT_Get_Char_Index(face, code));
}

const FontLibrary::Glyph& FontLibrary::GetGlyphByIndex(Style style, int pixelSize, unsigned glyph) {
    return Load(style, pixelSize, glyph);
}

// Returns the cached glyph or rasterises it once. The key holds the face rather than the style, so
// a stood-in style shares its entries. References stay valid as the cache grows, because a
// std::map does not move its elements and nothing here erases them.
const FontLibrary::Glyph& FontLibrary::Load(Style style, int pixelSize, unsigned index) {
    const int faceIndex = use_[static_cast<int>(style)];
    const auto key = std::make_tuple(faceIndex, pixelSize, index);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    SetSize(style, pixelSize);
    FT_Face face = Face(faces_[faceIndex]);
    Glyph glyph;
    // A glyph that fails to load keeps its zero size and empty bitmap and is cached like any
    // other, so it is not tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.bitmap.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            // FreeType's rows lie pitch bytes apart, which may be more than the width; copying row
            // by row drops the padding.
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            std::copy(row, row + glyph.width,
                      glyph.bitmap.begin() + static_cast<long>(y) * glyph.width);
        }
    }
    // This load overwrites the face's glyph slot, so it has to follow the copying of the bitmap.
    // The linear advance is in 16.16 fixed point: 589824 / 65536 is 9 pixels.
    if (FT_Load_Glyph(face, index, kMeasureFlags) == 0) {
        glyph.advance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
    }
    return glyphs_.emplace(key, std::move(glyph)).first->second;
}

std::vector<FontLibrary::Shaped> FontLibrary::Shape(Style style, int pixelSize,
                                                    std::u32string_view text) {
    std::vector<Shaped> out;
    if (text.empty()) {
        return out;
    }
    SetSize(style, pixelSize);
    const int faceIndex = use_[static_cast<int>(style)];
#if WF_HAVE_HARFBUZZ
    if (auto* font = static_cast<hb_font_t*>(shapers_[faceIndex])) {
        hb_buffer_t* buffer = hb_buffer_create();
        // HarfBuzz numbers clusters by position in this array, so a glyph's cluster is a character
        // index: an "fi" ligature at the start of "fin" has cluster 0 and the "n" has cluster 2.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                            static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        out.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, codepoint holds a glyph index, not a character, so it suits
            // GetGlyphByIndex and not GetGlyph. Positions are in 1/64 pixel: 704 / 64 is 11.
            out.push_back({info[i].codepoint, info[i].cluster,
                           static_cast<float>(pos[i].x_offset) / 64.0f,
                           static_cast<float>(pos[i].y_offset) / 64.0f,
                           static_cast<float>(pos[i].x_advance) / 64.0f});
        }
        // info and pos point into the buffer, so it is destroyed only after they are copied.
        hb_buffer_destroy(buffer);
        return out;
    }
#endif
    // Without HarfBuzz: one glyph a character, kerned with the pair before it.
    FT_Face face = Face(faces_[faceIndex]);
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned glyph = FT_Get_Char_Index(face, text[i]);
        if (i > 0) {
            // The pair's kerning goes into the advance of the glyph before: with an advance of 10
            // and a kerning of -1, this glyph starts at 9.
            out.back().advance += Kerning(style, pixelSize, text[i - 1], text[i]);
        }
        out.push_back({glyph, i, 0.0f, 0.0f, Load(style, pixelSize, glyph).advance});
    }
    return out;
}

// The metrics are those of the size last set on the face, in 1/64 pixel, hence SetSize before the
// read.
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

// Returns pixels, negative where the pair moves closer, and 0 for a face without a kerning table.
// The unfitted mode scales the value but does not round it to whole pixels, in keeping with the
// unhinted advances.
float FontLibrary::Kerning(Style style, int pixelSize, char32_t left, char32_t right) {
    FT_Face face = Face(faces_[use_[static_cast<int>(style)]]);
    if (!FT_HAS_KERNING(face)) {
        return 0.0f;
    }
    SetSize(style, pixelSize);
    FT_Vector k{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_UNFITTED, &k);
    return static_cast<float>(k.x) / 64.0f;
}

}  // namespace wf
