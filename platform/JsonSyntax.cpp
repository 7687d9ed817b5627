/*
 * Walks the text once from left to right with a small state machine, keeping the open brackets on
 * a stack of its own in place of recursion. The helpers share one cursor: each starts at the
 * token's first character, moves past what it accepts and throws at the first fault. The main loop
 * catches that and hands back a byte offset with a message. The public entry point then turns the
 * offset into a line and column by a second pass over the text before it.
 */
#include "platform/JsonSyntax.h"

#include <cmath>
#include <cstdint>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/Json.h"
#include "platform/NumberText.h"
#include "platform/Utf8Text.h"

namespace wf {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The offset and text of the first fault, if any.
    std::optional<std::pair<size_t, std::string>> Run();

  private:
    // A fault at `at`; Run returns it.
    struct Failed {
        // Byte offset from the start of the whole text, any byte-order mark included.
        size_t at;
        std::string what;
    };

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Throwing lets a helper abandon the scan from any point without each caller testing a result.
    [[noreturn]] void Fail(size_t at, std::string what) { throw Failed{at, std::move(what)}; }
    [[noreturn]] void FailAtEnd() { Fail(text_.size(), JsonSyntax::kEndOfText); }

    void Open(char bracket);
    void String();
    void Number();
    void Word();

    std::string_view text_;
    size_t pos_ = 0;
    // Its size is the nesting depth, and its last entry decides which closing bracket and which
    // kind of item may come next.
    std::vector<char> open_;  // the brackets of the containers the scan is in
};

void Scanner::Open(char bracket) {
    // Tested before the push, so 64 open brackets pass and the 65th is the fault, the same bound
    // that ParseJson applies.
    if (static_cast<int>(open_.size()) >= kJsonMaxDepth) {
        Fail(pos_, fmt::format("nested deeper than {} levels", kJsonMaxDepth));
    }
    open_.push_back(bracket);
    ++pos_;
}

void Scanner::String() {
    const size_t start = pos_;
    ++pos_;  // the opening quote
    for (;;) {
        if (AtEnd()) {
            // Points at the opening quote, because the end of the text says little about which
            // string was left open.
            Fail(start, "a string that does not end");
        }
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, and these would
        // then be taken for control characters.
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return;
        }
        if (c == '\n' || c == '\r') {
            Fail(pos_, "a line break in a string (write it as \\n)");
        }
        if (c < 0x20) {
            Fail(pos_, "a control character in a string (write it as an escape)");
        }
        if (c >= 0x80) {
            const size_t length = Utf8Text::SequenceAt(text_, pos_);
            if (length == 0) {
                Fail(pos_, "text that is not UTF-8");
            }
            pos_ += length;
            continue;
        }
        if (c != '\\') {
            ++pos_;
            continue;
        }
        const size_t escape = pos_;
        // A backslash as the last character is reported at the end of the text, not at the opening
        // quote.
        if (pos_ + 1 >= text_.size()) {
            FailAtEnd();
        }
        const char e = text_[pos_ + 1];
        if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
            e == 't') {
            pos_ += 2;
            continue;
        }
        if (e != 'u') {
            Fail(escape,
                 "an escape that JSON does not have (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
        }
        // Reads four hex digits without moving the cursor; -1 means that the text is too short or
        // a character is not a hex digit. "00e9" gives 14 * 16 + 9 = 233.
        auto hex4 = [&](size_t at) -> int32_t {
            if (at + 4 > text_.size()) {
                return -1;
            }
            int32_t v = 0;
            for (size_t i = at; i < at + 4; ++i) {
                const char h = text_[i];
                if (!IsHex(h)) {
                    return -1;
                }
                // Setting bit 0x20 turns an upper-case letter into its lower-case form, so 'A' and
                // 'a' both give 10.
                v = v * 16 + (IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            return v;
        };
        const int32_t u = hex4(pos_ + 2);
        if (u < 0) {
            Fail(escape, "a \\u escape without four hex digits");
        }
        pos_ += 6;
        // A valid low half is consumed below together with its high half, so one met here has no
        // partner.
        if (u >= 0xDC00 && u <= 0xDFFF) {
            Fail(escape, "a \\u escape of half a surrogate pair");
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                Fail(escape, "a \\u escape of half a surrogate pair");
            }
            const int32_t second = hex4(pos_ + 2);
            // The -1 for bad digits is below 0xDC00 too, so this one test also refuses a malformed
            // second escape.
            if (second < 0xDC00 || second > 0xDFFF) {
                Fail(escape, "a \\u escape of half a surrogate pair");
            }
            pos_ += 6;
        }
    }
}

void Scanner::Number() {
    const size_t start = pos_;
    auto digits = [&] {
        const size_t from = pos_;
        while (!AtEnd() && IsDigit(text_[pos_])) {
            ++pos_;
        }
        return pos_ > from;
    };
    bool sound = true;
    if (text_[pos_] == '-') {
        ++pos_;
    }
    // A leading zero ends the integer part. In "01" the cursor stops at the 1, which the check for
    // left-over number characters then refuses.
    if (!AtEnd() && text_[pos_] == '0') {
        ++pos_;
    } else {
        // At least one digit is required, so a lone "-" fails here.
        sound = digits();
    }
    if (sound && !AtEnd() && text_[pos_] == '.') {
        ++pos_;
        sound = digits();
    }
    if (sound && !AtEnd() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            ++pos_;
        }
        sound = digits();
    }
    // A number followed by more of a number's characters ("01", "1.2.3") is malformed too.
    if (!sound || (!AtEnd() && (IsDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == 'e' ||
                                text_[pos_] == 'E' || text_[pos_] == '+' || text_[pos_] == '-'))) {
        Fail(start, "a malformed number");
    }
    // The spelling is already known to be valid; the value is converted only to test its range and
    // is then dropped. "1e400" is well formed but fits no double.
    double value = 0;
    const auto r = ParseFloat(text_.data() + start, text_.data() + pos_, value);
    if (r.ec != std::errc() || !std::isfinite(value)) {
        Fail(start, "holds a number out of range");
    }
}

void Scanner::Word() {
    // The first letter picks the word to compare with. Near the end of the text substr returns a
    // shorter piece, so "tru" simply compares unequal. Letters after a complete word are left for
    // the main loop to refuse.
    for (const std::string_view word : {"true", "false", "null"}) {
        if (text_[pos_] == word[0]) {
            if (text_.substr(pos_, word.size()) != word) {
                Fail(pos_, "expected a value (true, false or null?)");
            }
            pos_ += word.size();
            return;
        }
    }
    Fail(pos_, "expected a value");
}

std::optional<std::pair<size_t, std::string>> Scanner::Run() {
    // Where the scan is: before a value, before a member's name, or after a value.
    enum class Want { Value, Name, After };
    try {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;  // a byte-order mark, which the parser passes over
        }
        Want want = Want::Value;
        for (;;) {
            SkipSpace();
            // The only successful way out: a value is complete and no bracket is open. It has to
            // come before the end-of-text test, which would otherwise report every complete text
            // as cut short.
            if (want == Want::After && open_.empty()) {
                if (!AtEnd()) {
                    Fail(pos_, "text after the end of the JSON value");
                }
                return std::nullopt;
            }
            if (AtEnd()) {
                FailAtEnd();
            }
            const char c = text_[pos_];
            switch (want) {
                case Want::Value:
                    if (c == '[' || c == '{') {
                        Open(c);
                        SkipSpace();
                        // An empty container has to be closed here, since neither the value state
                        // nor the name state accepts a closing bracket. That is also what refuses
                        // a trailing comma: in "[1,]" the comma asks for a value, and ']' is none.
                        if (!AtEnd() && text_[pos_] == (c == '[' ? ']' : '}')) {
                            ++pos_;
                            open_.pop_back();
                            want = Want::After;
                        } else {
                            want = c == '[' ? Want::Value : Want::Name;
                        }
                    } else if (c == '"') {
                        String();
                        want = Want::After;
                    } else if (c == '-' || IsDigit(c)) {
                        Number();
                        want = Want::After;
                    } else {
                        Word();
                        want = Want::After;
                    }
                    break;
                case Want::Name:
                    if (c != '"') {
                        Fail(pos_, "expected a member name in quotes");
                    }
                    String();
                    SkipSpace();
                    if (AtEnd()) {
                        FailAtEnd();
                    }
                    if (text_[pos_] != ':') {
                        Fail(pos_, "expected ':' after the member name");
                    }
                    ++pos_;
                    want = Want::Value;
                    break;
                case Want::After: {
                    // The stack cannot be empty here, because the test at the top of the loop has
                    // already returned or failed in that case.
                    const char close = open_.back() == '[' ? ']' : '}';
                    if (c == ',') {
                        ++pos_;
                        want = open_.back() == '[' ? Want::Value : Want::Name;
                    } else if (c == close) {
                        ++pos_;
                        open_.pop_back();
                    } else {
                        Fail(pos_, fmt::format("expected ',' or '{}'", close));
                    }
                    break;
                }
            }
        }
    } catch (const Failed& f) {
        return std::make_pair(f.at, f.what);
    }
}

}  // namespace

std::optional<JsonSyntax::Fault> JsonSyntax::Find(std::string_view text) {
    auto found = Scanner(text).Run();
    if (!found) {
        return std::nullopt;
    }
    size_t at = found->first;
    if (at >= text.size()) {
        // The end of the file: just after its last character that is not white space, where
        // an editor shows what is missing.
        at = text.size();
        while (at > 0 && IsSpace(text[at - 1])) {
            --at;
        }
    }
    Fault fault;
    fault.line = 1;
    fault.column = 1;
    // A byte-order mark is no character an editor shows.
    for (size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; i < at; ++i) {
        // Counts only what lies before the fault, so the column is that of the faulty character
        // itself. A two-byte letter such as C3 A9 adds one column: C3 counts and A9 is skipped.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++fault.line;
            fault.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++fault.column;  // continuation bytes belong to the character before
        }
    }
    fault.what = std::move(found->second);
    return fault;
}

}  // namespace wf
