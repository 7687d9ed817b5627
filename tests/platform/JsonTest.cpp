#include <gtest/gtest.h>

#include <string>

#include "platform/Json.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

std::string Nested(int levels, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(levels), '[') + inner +
           std::string(static_cast<size_t>(levels), ']');
}

// The message ParseJson fails with, or "(parsed)".
std::string ErrorOf(const std::string& text) {
    try {
        ParseJson(text, "the file \"x.json\"");
    } catch (const PlatformError& e) {
        return e.what();
    }
    return "(parsed)";
}

// Every reader parses through ParseJson: what the tree reader would crash or abort on
// comes out as one error that names the file.
TEST(ParseJson, RefusesDeepNestingAndNumbersOutOfRangeNamingTheFile) {
    const struct {
        std::string text;
        std::string error;  // a part of the message; empty: it parses
    } cases[] = {
        {Nested(kJsonMaxDepth), ""},
        {Nested(kJsonMaxDepth + 1), "nested deeper than 64 levels"},
        // The depth that broke the stack, followed by another member.
        {"{\"a\":" + Nested(100000) + ",\"b\":1}", "nested deeper than 64 levels"},
        {"{\"a\":" + Nested(100000, ""), "nested deeper than 64 levels"},
        // Brackets inside strings, escaped quotes too, are text, not nesting.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", ""},
        {"{\"x\":1e400}", "holds a number out of range at line 1, column 6"},
        {"[-1e400]", "holds a number out of range"},
        {"{\"x\":1e308}", ""},
        // Parse errors say where and what in the app's words, not the JSON library's.
        {"{\"x\":",
         "JSON parse error in the file \"x.json\" at line 1, column 6: "
         "unexpected end of file"},
        {"{\n  \"x\": 1,\n  \"y\" 2\n}", "at line 3, column 7: expected ':'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const std::string error = ErrorOf(c.text);
        if (c.error.empty()) {
            EXPECT_EQ(error, "(parsed)");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("the file \"x.json\""), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace wf
