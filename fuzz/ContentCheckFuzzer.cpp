// `wayfable check` over one file, in JSON and in text output: whatever the file holds,
// the checker reports problems and never fails itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "host/ContentChecker.h"

using namespace wf;

namespace {

// The file is named by the start of its own first line, so that names with odd bytes
// are tried as well.
std::string FileNameFor(std::string_view text) {
    std::string name = "check-";
    for (size_t i = 0; i < text.size() && i < 12 && text[i] != '\n'; ++i) {
        const char c = text[i];
        name += c == '/' || c == '\0' ? '_' : c;
    }
    return name + ".json";
}

int Check(const std::string& path, bool json) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::vector<std::string> args;
    if (json) {
        args.emplace_back("--json");
    }
    args.insert(args.end(), {"--content", fuzz::ContentRoot(), path});
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return host::RunCheckCommand(static_cast<int>(argv.size()), argv.data(), sink, sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("check");
    const std::string_view text = fuzz::AsText(data, size);
    scratch.Empty();
    const std::string name = FileNameFor(text);
    scratch.Write(name, text);
    const std::string path = scratch.File(name);
    for (const bool json : {true, false}) {
        const int status = Check(path, json);
        fuzz::Require(status == 0 || status == 1,
                      "wayfable check answered " + std::to_string(status) + " for a file");
    }
    return 0;
}
