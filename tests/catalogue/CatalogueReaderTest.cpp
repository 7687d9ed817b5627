#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/CatalogueReader.h"
#include "catalogue/JSONImporter.h"
#include "platform/PlatformError.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

using test::Catalogue;
using test::StoryJson;

// What an import gives: the records written out, or the failure's message.
std::string Outcome(const std::vector<StoriesList::StoryPtr>& stories) {
    std::string out;
    for (const auto& s : stories) {
        out += "{" + s->StoryId + "|" + s->Latitude + "|" + s->Longitude + "|" + s->City;
        for (const Translation* map : {&s->StoryName, &s->CharacterName, &s->Description}) {
            out += "|";
            for (const auto& [code, text] : *map) {
                out += std::string(code) + "=" + std::string(text) + ";";
            }
        }
        out += s->isDisabled ? "|disabled" : "|enabled";
        out += "|";
        out += std::to_string(s->distance);
        out += "}";
    }
    return out;
}

template <typename Import>
std::string Outcome(Import import, const std::string& json) {
    try {
        return Outcome(import(json));
    } catch (const PlatformError& e) {
        return std::string("error: ") + e.what();
    }
}

std::string Nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Texts the tree takes: the reader must take them too, to the very same records.
TEST(CatalogueReader, TakesWhatTheTreeTakesToTheSameRecords) {
    const std::vector<std::string> texts = {
        "[]",
        " \t\r\n[ ]\n",
        Catalogue(
            {StoryJson("LIS01", "38.6916", "-9.2160"), StoryJson("EVR01", "", "", "Everywhere")}),
        // Escapes, \u escapes (a pair among them), raw UTF-8, an empty text.
        R"([{"StoryId":"A\"B\\C\/D","City":"Lisb\u00f6n","StoryName":{"en":"Tab\there\nline","pt":"\ud83d\ude00 \u20ac","es":"","fr":"Caf\u00e9 à côté","it":"\b\f\r\u0000end"}}])",
        // Members the record does not have, of every kind, nested 64 levels deep in all.
        R"([{"StoryId":"A","Extra":{"deep":[1,-0,2.5e-3,1e-400,123456789012345678901234567890,true,false,null,"s\u00e9"]},"x":)" +
            Nested(62) + "}]",
        // A repeated member: the last one counts, whole.
        R"([{"StoryId":"A","StoryId":"B","StoryName":{"en":"One","pt":"Um"},"StoryName":{"fr":"Deux"}}])",
        // A repeated language: the last one counts.
        R"([{"StoryId":"A","StoryName":{"en":"One","en":"Two"}}])",
        // Codes beyond the five, sorting before and after them.
        R"([{"StoryId":"A","Description":{"de":"Hallo","zz":"?","en":"Hello","ca":"Hola"}}])",
        // Run-time members are overwritten; an empty object keeps its creation values.
        R"([{"StoryId":"A","isDisabled":false,"distance":3},{}])",
        // A long text crosses the scan's eight-byte steps in every alignment.
        std::string("[{\"StoryId\":\"") + std::string(37, 'x') + "\",\"StoryName\":{\"en\":\"" +
            std::string(1000, 'y') + "\\\"" + std::string(13, 'z') + "\"}}]",
    };
    for (const std::string& json : texts) {
        SCOPED_TRACE(json.substr(0, 120));
        const auto fast = CatalogueReader::Read(json);
        ASSERT_TRUE(fast.has_value()) << "the reader left it to the tree";
        EXPECT_EQ(Outcome(*fast), Outcome(&JSONImporter::ImportStoriesListThroughTree, json));
    }
}

// Texts the tree refuses (or that the reader leaves to it): the reader gives no records
// and the import fails with the tree's own message.
TEST(CatalogueReader, LeavesEverythingElseToTheTree) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "{}",
        "7",
        "[7]",
        "[[]]",
        "[{}] x",
        "[{}]]",
        "[{},]",
        "[{} {}]",
        R"([{"StoryId" "A"}])",
        R"([{"StoryId":"A",}])",
        R"([{"StoryId":'A'}])",
        R"([{"StoryId":"A"])",
        "[{\"StoryId\":\"A",
        // Nested one level past the bound, in a member the record does not have.
        R"([{"StoryId":"A","x":)" + Nested(63) + "}]",
        // Numbers: beyond a double's range, and not JSON's.
        R"([{"StoryId":"A","distance":1e400}])",
        R"([{"StoryId":"A","distance":-1e400}])",
        R"([{"StoryId":"A","n":01}])",
        R"([{"StoryId":"A","n":1.}])",
        R"([{"StoryId":"A","n":-}])",
        R"([{"StoryId":"A","n":+1}])",
        R"([{"StoryId":"A","n":.5}])",
        R"([{"StoryId":"A","n":NaN}])",
        R"([{"StoryId":"A","n":Infinity}])",
        R"([{"StoryId":"A","n":tru}])",
        R"([{"StoryId":"A","n":nul}])",
        R"([{"StoryId":"A","n":nulls}])",
        // Strings: a raw control character, an unknown escape, lone surrogates, bytes that
        // are not UTF-8.
        "[{\"StoryId\":\"A\x01\"}]",
        "[{\"StoryId\":\"A\",\"x\":\"\t\"}]",
        R"([{"StoryId":"A\x41"}])",
        R"([{"StoryId":"A\u12G4"}])",
        R"([{"StoryId":"\ud83d"}])",
        R"([{"StoryId":"\ud83d\u0041"}])",
        R"([{"StoryId":"\ude00"}])",
        "[{\"StoryId\":\"\xff\"}]",
        "[{\"StoryId\":\"\xc3\"}]",
        "[{\"x\xff\":1}]",
        // Members of the wrong type.
        R"([{"StoryId":"A","Latitude":38.7}])",
        R"([{"StoryId":null}])",
        R"([{"StoryId":"B","StoryName":"Tower"}])",
        R"([{"StoryId":"C","Description":{"en":1}}])",
        R"([{"StoryId":"C","Description":{"en":["x"]}}])",
        // A key written with an escape: the tree reads it.
        R"([{"Story\u0049d":"A"}])",
        // The wrong type first and the right one last: the tree keeps only the last.
        R"([{"StoryId":1,"StoryId":"A"}])",
    };
    for (const std::string& json : texts) {
        SCOPED_TRACE(json.substr(0, 120));
        EXPECT_FALSE(CatalogueReader::Read(json).has_value());
        EXPECT_EQ(Outcome(&JSONImporter::ImportStoriesList, json),
                  Outcome(&JSONImporter::ImportStoriesListThroughTree, json));
    }
}

// Texts where either reader may answer: the outcome is the tree's.
TEST(CatalogueReader, AByteOrderMarkReadsAsThroughTheTree) {
    for (const std::string json :
         {"\xEF\xBB\xBF[]", "\xEF\xBB\xBF[{\"StoryId\":\"A\"}]", "\xEF\xBB[]"}) {
        EXPECT_EQ(Outcome(&JSONImporter::ImportStoriesList, json),
                  Outcome(&JSONImporter::ImportStoriesListThroughTree, json));
    }
}

// Small damage anywhere in a catalogue: whatever the text has become, the import gives
// what the tree gives, records or message.
TEST(CatalogueReader, DamagedCataloguesImportAsThroughTheTree) {
    const std::string base = Catalogue(
        {StoryJson("LIS01", "38.6916", "-9.2160"), StoryJson("EVR01", "", "", "Everywhere")});
    const std::string alphabet = "[]{}:,\"\\ u0eE.-+tfn/\x01\x7f\xc3\xa9\xff";
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int taken = 0;
    for (int round = 0; round < 1000; ++round) {
        std::string json = base;
        for (uint32_t edits = 1 + next(3); edits > 0; --edits) {
            const size_t at = next(static_cast<uint32_t>(json.size()));
            switch (next(3)) {
                case 0:
                    json[at] = alphabet[next(static_cast<uint32_t>(alphabet.size()))];
                    break;
                case 1:
                    json.insert(json.begin() + static_cast<std::ptrdiff_t>(at),
                                alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
                    break;
                default:
                    json.erase(at, 1);
                    break;
            }
        }
        const std::string fast = Outcome(&JSONImporter::ImportStoriesList, json);
        ASSERT_EQ(fast, Outcome(&JSONImporter::ImportStoriesListThroughTree, json)) << json;
        taken += CatalogueReader::Read(json).has_value() ? 1 : 0;
    }
    // Some damage leaves a catalogue the reader takes (a changed letter in a text).
    EXPECT_GT(taken, 0);
}

// The records' texts are views into the reader's buffer, which the records keep alive.
TEST(CatalogueReader, TextsOutliveTheCatalogueText) {
    std::vector<StoriesList::StoryPtr> stories;
    {
        std::string json = Catalogue({StoryJson("LIS01", "38.6916", "-9.2160")});
        stories = *CatalogueReader::Read(json);
        std::fill(json.begin(), json.end(), '#');
    }
    Translation copy = stories[0]->StoryName;
    stories.clear();
    EXPECT_EQ(copy.at("fr"), "Name LIS01 fr");
}

}  // namespace
}  // namespace wf
