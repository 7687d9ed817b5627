// The preferences file as the phone's preference store opens it at start. Whatever it
// holds, the store opens (moving a broken file aside whole, with a problem naming it),
// answers every key, and a change written through it reads back.

#include <cstddef>
#include <cstdint>

#include "backends/FilePreferences.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("prefs");
    const std::string_view input = fuzz::AsText(data, size);
    scratch.Empty();
    scratch.Write("preferences.json", input);
    const std::string path = scratch.File("preferences.json");

    FilePreferences prefs(path);
    if (!prefs.Problem().empty()) {
        fuzz::Require(
            prefs.Problem().find(path) != std::string::npos,
            "the problem of a broken preferences file does not name it: " + prefs.Problem());
        fuzz::Require(scratch.SomeFileHolds(input), "a broken preferences file was lost");
    }
    for (const char* key : {"Language", "GalleryCounter.Wayfable", ""}) {
        if (prefs.HasKey(key)) {
            prefs.GetString(key);
        }
    }

    prefs.SetString("Language", "pt");
    FilePreferences reopened(path);
    fuzz::Require(reopened.Problem().empty(),
                  "a preferences file written by the store does not open: " + reopened.Problem());
    fuzz::Require(reopened.GetString("Language") == "pt", "a written preference is lost");
    return 0;
}
