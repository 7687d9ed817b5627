#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>

namespace wf::bench {

// A catalogue of `count` stories spread over a few kilometres of Lisbon, every map in
// five languages, with texts of the shipped catalogue's length.
inline const char* const kShippedIds[] = {"LIS01", "LIS02", "LIS03", "POR01", "POR02", "ROM01",
                                         "ROM02", "PAR01", "PAR02", "MAD01", "EVR01", "EVR02"};

// The resource a generated story's thumbnail is read from: a shipped story's, in turn
// (ids must be unique, so a generated catalogue cannot use the shipped ones).
inline std::string ShippedThumbnail(const std::string& path) {
    const std::string prefix = "Thumbnail/GEN";
    if (path.rfind(prefix, 0) != 0 || path.size() != prefix.size() + 5) {
        return path;
    }
    const int n = std::atoi(path.c_str() + prefix.size());
    return std::string("Thumbnail/") + kShippedIds[n % 12];
}

inline std::string GeneratedCatalogue(int count, bool shippedIds = false) {
    std::string out = "[";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    const char* codes[] = {"en", "pt", "es", "fr", "it"};
    for (int i = 0; i < count; ++i) {
        const std::string id = shippedIds ? kShippedIds[i % 12] : fmt::format("GEN{:05d}", i);
        auto map = [&](const char* what, int words) {
            std::string m = "{";
            for (int c = 0; c < 5; ++c) {
                std::string text = fmt::format("{} {} {}", what, id, codes[c]);
                for (int w = 0; w < words; ++w) {
                    text += " story";
                }
                m += fmt::format("{}\"{}\":\"{}\"", c ? "," : "", codes[c], text);
            }
            return m + "}";
        };
        out += fmt::format(
            "{}{{\"StoryId\":\"{}\",\"Latitude\":\"{:.4f}\",\"Longitude\":\"{:.4f}\","
            "\"City\":\"Lisbon\",\"StoryName\":{},\"CharacterName\":{},\"Description\":{}}}",
            i ? "," : "", id, 38.70 + next() * 0.05, -9.20 + next() * 0.08, map("Name", 1),
            map("Character", 2), map("About", 14));
    }
    return out + "]";
}

// The generated catalogue of `count` stories, made once per run.
inline const std::string& CatalogueText(int count) {
    static std::map<int, std::string> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        it = cache.emplace(count, GeneratedCatalogue(count)).first;
    }
    // Adding another count moves no map node, so references handed out earlier stay valid.
    return it->second;
}

}  // namespace wf::bench
