#include "web/WebLinkOpener.h"

#include <algorithm>
#include <cctype>

#include "platform/PlatformError.h"

extern "C" {
void wf_js_links_open(const char* url);
}

namespace wf {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The link as it may stand in one log line: control characters written as \xNN, and a
// long link cut short.
std::string Printable(const std::string& url) {
    constexpr size_t kMaxShown = 200;
    std::string out;
    for (const char c : url.substr(0, kMaxShown)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    if (url.size() > kMaxShown) {
        out += "...";
    }
    return out;
}

}  // namespace

bool WebLinkOpener::IsWebLink(const std::string& url) {
    // The browser's URL parser drops tabs and line breaks anywhere in a link, so such
    // characters are refused rather than reasoned about.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    return !control && (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"));
}

void WebLinkOpener::Open(const std::string& url) {
    if (!IsWebLink(url)) {
        throw PlatformError("Only http and https links are opened, not \"" + Printable(url) + "\"");
    }
    wf_js_links_open(url.c_str());
}

}  // namespace wf
