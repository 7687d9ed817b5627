/*
 * Judges a link by scanning its text, without a full URL parse, and makes a short printable form
 * of a link for the log, whether or not it was accepted.
 */
#include "platform/WebLink.h"

#include <cctype>
#include <cstdio>

namespace wf {

namespace {
// `prefix` must be given in lower case, since only the characters of `text` are lowered. The cast
// matters because tolower is undefined for negative values other than EOF.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool IsWebLink(std::string_view url) {
    if (url.size() > kMaxWebLinkLength) {
        return false;
    }
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    // The authority ends at the first '/', '?' or '#'; a link needs a host in it.
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    return !authority.empty() && authority.front() != ':';
}

std::string LinkForLog(std::string_view url) {
    constexpr size_t kMaxShown = 200;
    std::string out;
    // The limit counts input bytes; with four characters per escape the result can reach 803.
    for (size_t i = 0; i < url.size() && i < kMaxShown; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '"') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (url.size() > kMaxShown) {
        out += "...";
    }
    return out;
}

}  // namespace wf
