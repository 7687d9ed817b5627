/*
 * Checks that text from outside is turned into valid UTF-8, with U+FFFD put in for each bad byte
 * and the replacements counted. The table covers single strings, and the second half does the same
 * through a JSON tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Json.h"
#include "platform/Utf8Text.h"

namespace wf {
namespace {

TEST(Utf8Text, ReplacesEachByteThatIsNotUtf8AndCountsThem) {
    const struct {
        std::string in;
        std::string out;
        size_t replaced;
    } cases[] = {
        {"plain", "plain", 0},
        {"caf\xC3\xA9", "caf\xC3\xA9", 0},                            // UTF-8 stays
        {"caf\xE9", "caf\xEF\xBF\xBD", 1},                            // Latin-1
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},                  // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         4},                                                // past U+10FFFF
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD", 2},  // cut short
        {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82", 0},        // four bytes
    };
    for (const auto& c : cases) {
        // Starts at a wrong value, so Repair must write the count even when it is 0.
        size_t replaced = 99;
        const std::string out = Utf8Text::Repair(c.in, &replaced);
        EXPECT_EQ(replaced, c.replaced) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    Json tree = Json::object();
    tree["file"] = "caf\xE9.json";
    tree["list"] = Json::array({"ok", "\xFF"});
    tree["na\xEFve"] = 1;
    // One bad byte in a value, one inside the array and one in a key: keys are repaired and
    // counted too.
    EXPECT_EQ(Utf8Text::RepairTree(tree), 3u);
    EXPECT_NO_THROW(tree.dump());
    EXPECT_EQ(tree["na\xEF\xBF\xBDve"], 1);
    EXPECT_EQ(Utf8Text::Note(3), "3 bytes that are not UTF-8 are shown as U+FFFD");
}

}  // namespace
}  // namespace wf
