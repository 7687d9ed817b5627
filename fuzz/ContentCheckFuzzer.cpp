// `wayfable check` over one file, in JSON and in text output: whatever the file holds,
// the checker reports problems and never fails itself, and the text output ends with its
// summary line. A last byte of 1, 2 or 3 is no content but names the file ".jsonl",
// ".gpx" or ".nmea" (else ".json"), so that the recording and track readers that those
// extensions choose are tried as well as the kinds told by content.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "desktop/ContentChecker.h"

using namespace wf;

namespace {

// The file is named by the start of its own first line, so that names with odd bytes
// are tried as well.
std::string FileNameFor(std::string_view text, const char* extension) {
    std::string name = "check-";
    for (size_t i = 0; i < text.size() && i < 12 && text[i] != '\n'; ++i) {
        const char c = text[i];
        name += c == '/' || c == '\0' ? '_' : c;
    }
    return name + extension;
}

std::string ReadBack(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        text.append(buffer, n);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("check");
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    std::string_view text = fuzz::AsText(data, size);
    const char* extension = ".json";
    if (!text.empty() && text.back() >= 1 && text.back() <= 3) {
        static const char* const kExtensions[] = {".jsonl", ".gpx", ".nmea"};
        extension = kExtensions[text.back() - 1];
        text.remove_suffix(1);
    }
    scratch.Empty();
    const std::string name = FileNameFor(text, extension);
    scratch.Write(name, text);
    const std::string path = scratch.File(name);
    for (const bool json : {true, false}) {
        std::FILE* out = std::tmpfile();
        fuzz::Require(out != nullptr, "no temporary file for the output");
        const int status = host::RunCheck({json, fuzz::ContentRoot(), {path}}, out, sink);
        const std::string printed = ReadBack(out);
        std::fclose(out);
        fuzz::Require(status == 0 || status == 1,
                      "wayfable check answered " + std::to_string(status) + " for a file");
        if (!json) {
            // The last line: "1 file, no problems" when clean, "1 file, N problem(s)" else.
            const size_t from = printed.rfind('\n', printed.size() < 2 ? 0 : printed.size() - 2);
            const std::string last = printed.substr(from == std::string::npos ? 0 : from + 1);
            const bool sound = status == 0 ? last == "1 file, no problems\n"
                                           : last.rfind("1 file, ", 0) == 0 &&
                                                 last != "1 file, no problems\n" &&
                                                 (printed.size() > last.size());
            fuzz::Require(sound, "the text output does not end with its summary: " + printed);
        }
    }
    return 0;
}
