/*
 * Pins down which strings IsWebLink accepts and how LinkForLog prints them. One table pairs each
 * URL with its expected verdict, and a single loop runs through the rows without stopping at a
 * mismatch. A failing row is reported through LinkForLog, whose own output the second test fixes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/WebLink.h"

namespace wf {
namespace {

// The desktop's and the web's link openers and the app's link controls all ask this.
TEST(WebLink, OnlyPlainHttpAndHttpsLinksPass) {
    // The prefix is 20 characters, so this link is exactly kMaxWebLinkLength long and must still
    // pass; the same link with one more x must fail.
    const std::string longest = "https://example.com/" + std::string(kMaxWebLinkLength - 20, 'x');
    // The URLs are std::string so that one can hold a zero byte. That row gives its length, 20 + 2
    // = 22, because building from the bare literal would stop at the zero and test an ordinary
    // valid link.
    const struct {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://www.google.com/maps/dir/?api=1&origin=1,2&destination=3,4", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path#frag", true},
        {"https://user@example.com:8443/", true},
        {"https://example.com?q=1", true},
        {"https://[::1]:8443/", true},
        {"https://xn--caf-dma.example/caf%C3%A9", true},
        {longest, true},
        // Not web links, or no host.
        {"", false},
        {"example.com", false},
        {"/index.html", false},
        {"http://", false},
        {"https:///path", false},
        {"https://?q=1", false},
        {"https://#top", false},
        {"https://:443/", false},
        {"https://user@/", false},
        {"https:example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"--help", false},
        {"-x https://example.com/", false},
        // White space and control characters, anywhere.
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/a b", false},
        {"https://example.com\n--new-window", false},
        {"https://example.com\r", false},
        {"https://example.com\t", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 22), false},
        {"ht\ttps://example.com", false},
        // Longer than any link the app makes.
        {longest + "x", false},
        {"https://example.com/" + std::string(1 << 20, 'x'), false},
    };
    for (const auto& c : cases) {
        // Some rows hold line breaks or over a million characters, so a failing one is printed
        // escaped and cut.
        EXPECT_EQ(IsWebLink(c.url), c.ok) << LinkForLog(c.url);
    }
}

TEST(WebLink, LogFormEscapesControlCharactersAndIsCut) {
    EXPECT_EQ(LinkForLog("a\nb\"c\\"), "a\\x0ab\\x22c\\x5c");
    // 520 characters go in; the first 200 and three dots come out, 203 in all.
    const std::string longLink = "https://example.com/" + std::string(500, 'x');
    const std::string shown = LinkForLog(longLink);
    EXPECT_EQ(shown.size(), 203u);
    EXPECT_EQ(shown.substr(200), "...");
}

}  // namespace
}  // namespace wf
