#include "catalogue/CatalogueReader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <simdjson.h>

#include "platform/Json.h"

namespace wf {

namespace {

namespace od = simdjson::ondemand;
using StoryPtr = StoriesList::StoryPtr;

// A string's content as the scan found it: its length up to the closing quote, and
// whether it holds escapes.
struct Scanned {
    size_t length = 0;
    bool escaped = false;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Four hex digits at p, or -1.
int32_t Hex4(const char* p) {
    int32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = HexValue(p[i]);
        if (d < 0) {
            return -1;
        }
        v = v * 16 + d;
    }
    return v;
}

// The high bit of each of the eight bytes that is below 0x20, a quote or a backslash; the
// lowest one marks the first such byte (higher ones may be false, past a true one).
uint64_t Stops(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t control = (w - kOnes * 0x20) & ~w;
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    const uint64_t quoteZero = (quote - kOnes) & ~quote;
    const uint64_t backslashZero = (backslash - kOnes) & ~backslash;
    return (control | quoteZero | backslashZero) & kHighs;
}

// Scans a string's content from just after its opening quote to its closing quote, as a
// strict JSON reader does: no raw control character, only JSON's escapes, and \u
// surrogates only in pairs. The closing quote lies inside the buffer (the parser found
// it), and the buffer's padding covers the eight-byte reads past it.
bool ScanString(const char* p, Scanned& out) {
    const char* s = p;
    for (;;) {
        // Eight bytes a step to the next byte that needs a look.
        if constexpr (std::endian::native == std::endian::little) {
            uint64_t w;
            std::memcpy(&w, s, sizeof w);
            if (const uint64_t stops = Stops(w); stops == 0) {
                s += 8;
                continue;
            } else {
                s += std::countr_zero(stops) / 8;
            }
        }
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"') {
            out.length = static_cast<size_t>(s - p);
            return true;
        }
        if (c < 0x20) {
            return false;
        }
        if (c != '\\') {
            ++s;
            continue;
        }
        out.escaped = true;
        switch (s[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                s += 2;
                break;
            case 'u': {
                const int32_t u = Hex4(s + 2);
                if (u < 0 || (u >= 0xDC00 && u <= 0xDFFF)) {
                    return false;
                }
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (s[6] != '\\' || s[7] != 'u') {
                        return false;
                    }
                    const int32_t low = Hex4(s + 8);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    s += 12;
                } else {
                    s += 6;
                }
                break;
            }
            default:
                return false;
        }
    }
}

// Decodes the escapes of scanned content in place (a decoded escape is never longer than
// its text); returns the decoded length.
size_t Unescape(char* p, size_t length) {
    const char* r = p;
    const char* end = p + length;
    char* w = p;
    while (r < end) {
        if (*r != '\\') {
            *w++ = *r++;
            continue;
        }
        const char e = r[1];
        if (e != 'u') {
            switch (e) {
                case 'b':
                    *w++ = '\b';
                    break;
                case 'f':
                    *w++ = '\f';
                    break;
                case 'n':
                    *w++ = '\n';
                    break;
                case 'r':
                    *w++ = '\r';
                    break;
                case 't':
                    *w++ = '\t';
                    break;
                default:  // " \ /
                    *w++ = e;
                    break;
            }
            r += 2;
            continue;
        }
        uint32_t u = static_cast<uint32_t>(Hex4(r + 2));
        r += 6;
        if (u >= 0xD800 && u <= 0xDBFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (static_cast<uint32_t>(Hex4(r + 2)) - 0xDC00);
            r += 6;
        }
        if (u < 0x80) {
            *w++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *w++ = static_cast<char>(0xC0 | (u >> 6));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *w++ = static_cast<char>(0xE0 | (u >> 12));
            *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *w++ = static_cast<char>(0xF0 | (u >> 18));
            *w++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return static_cast<size_t>(w - p);
}

// A string value's decoded text, a view into the buffer the parser reads (ours, so its
// bytes may be rewritten: the parser does not look inside a string it has passed).
bool StringOf(od::value& value, std::string_view& out) {
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::string) {
        return false;
    }
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw)) {
        return false;
    }
    Scanned scanned;
    if (!ScanString(raw.raw(), scanned)) {
        return false;
    }
    char* text = const_cast<char*>(raw.raw());
    out = {text, scanned.escaped ? Unescape(text, scanned.length) : scanned.length};
    return true;
}

// A key as it is written; false for a key with escapes (rare: the tree reads those).
bool PlainKey(od::raw_json_string raw, std::string_view& out) {
    Scanned scanned;
    if (!ScanString(raw.raw(), scanned) || scanned.escaped) {
        return false;
    }
    out = {raw.raw(), scanned.length};
    return true;
}

bool TextMember(od::value& value, std::string& out) {
    std::string_view text;
    if (!StringOf(value, text)) {
        return false;
    }
    out.assign(text);
    return true;
}

bool MapMember(od::value& value, Translation& out, const std::shared_ptr<const void>& keep) {
    od::object object;
    if (value.get_object().get(object)) {
        return false;
    }
    // A repeated member replaces the earlier one, as the tree keeps the last.
    out = Translation();
    for (auto field : object) {
        od::raw_json_string rawKey;
        std::string_view code;
        od::value text;
        std::string_view view;
        if (field.key().get(rawKey) || !PlainKey(rawKey, code) || field.value().get(text) ||
            !StringOf(text, view)) {
            return false;
        }
        out.SetView(code, view, keep);
    }
    return true;
}

// Reads a member the record does not have, only to hold it to what the tree takes: valid
// JSON, numbers within a double's range, no deeper than the readers' bound. `depth` is
// the nesting of the container the value is in.
bool Skip(od::value& value, int depth) {
    od::json_type type;
    if (value.type().get(type)) {
        return false;
    }
    switch (type) {
        case od::json_type::object: {
            od::object object;
            if (depth + 1 > kJsonMaxDepth || value.get_object().get(object)) {
                return false;
            }
            for (auto field : object) {
                od::raw_json_string rawKey;
                Scanned scanned;
                od::value member;
                if (field.key().get(rawKey) || !ScanString(rawKey.raw(), scanned) ||
                    field.value().get(member) || !Skip(member, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case od::json_type::array: {
            od::array array;
            if (depth + 1 > kJsonMaxDepth || value.get_array().get(array)) {
                return false;
            }
            for (auto element : array) {
                od::value item;
                if (element.get(item) || !Skip(item, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case od::json_type::number: {
            double number;
            return !value.get_double().get(number) && std::isfinite(number);
        }
        case od::json_type::string: {
            std::string_view text;
            return StringOf(value, text);
        }
        case od::json_type::boolean: {
            bool flag;
            return !value.get_bool().get(flag);
        }
        case od::json_type::null: {
            bool null = false;
            return !value.is_null().get(null) && null;
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<StoryPtr>> CatalogueReader::Read(std::string_view json) {
    // One copy of the text with the parser's padding: the buffer the records' texts view.
    const size_t size = json.size();
    const std::shared_ptr<char[]> buffer(new char[size + simdjson::SIMDJSON_PADDING]);
    std::memcpy(buffer.get(), json.data(), size);
    std::memset(buffer.get() + size, 0, simdjson::SIMDJSON_PADDING);
    const std::shared_ptr<const void> keep = buffer;

    od::parser parser;
    od::document document;
    od::array array;
    if (parser
            .iterate(
                simdjson::padded_string_view(buffer.get(), size, size + simdjson::SIMDJSON_PADDING))
            .get(document) ||
        document.get_array().get(array)) {
        return std::nullopt;
    }
    std::vector<StoryPtr> stories;
    for (auto element : array) {
        od::object entry;
        if (element.get_object().get(entry)) {
            return std::nullopt;
        }
        auto story = std::make_shared<StoriesList::Story>();
        for (auto field : entry) {
            od::raw_json_string rawKey;
            std::string_view key;
            od::value value;
            if (field.key().get(rawKey) || !PlainKey(rawKey, key) || field.value().get(value)) {
                return std::nullopt;
            }
            bool ok = false;
            if (key == "StoryId") {
                ok = TextMember(value, story->StoryId);
            } else if (key == "Latitude") {
                ok = TextMember(value, story->Latitude);
            } else if (key == "Longitude") {
                ok = TextMember(value, story->Longitude);
            } else if (key == "City") {
                ok = TextMember(value, story->City);
            } else if (key == "StoryName") {
                ok = MapMember(value, story->StoryName, keep);
            } else if (key == "CharacterName") {
                ok = MapMember(value, story->CharacterName, keep);
            } else if (key == "Description") {
                ok = MapMember(value, story->Description, keep);
            } else {
                ok = Skip(value, 2);
            }
            if (!ok) {
                return std::nullopt;
            }
        }
        // The run-time members are the list's to set, whatever the catalogue says.
        story->isDisabled = true;
        story->distance = -1.0f;
        stories.push_back(std::move(story));
    }
    // Nothing may follow the array.
    const char* rest = nullptr;
    if (!document.current_location().get(rest)) {
        return std::nullopt;
    }
    return stories;
}

}  // namespace wf
