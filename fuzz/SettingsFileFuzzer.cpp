// The settings file "cachedinfo.json" as every reader of the app loads it. A file that
// is not a JSON object is moved aside whole with one error line naming it; a file that
// is one reads its flags and language, and written back it reads the same.

#include <cstddef>
#include <cstdint>

#include "app/SettingsFile.h"
#include "backends/DiskFileSystem.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Log.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("settings");
    const std::string_view input = fuzz::AsText(data, size);
    scratch.Empty();
    DiskFileSystem files(scratch.File("cache"));
    const std::string path = SettingsFile::PathIn(files);
    scratch.Write("cache/" + std::string(SettingsFile::kFileName), input);

    Log log;
    std::string text;
    Json object;
    if (!SettingsFile::Load(files, path, log, text, object)) {
        fuzz::Require(!files.Exists(path), "a refused settings file is still in its place");
        fuzz::Require(scratch.SomeFileHolds(input), "a refused settings file was lost");
        fuzz::Require(log.Messages(LogLevel::Error).size() == 1,
                      "a refused settings file does not give exactly one error line");
        fuzz::RequireErrorsName(log, path);
        return 0;
    }
    fuzz::Require(object.is_object(), "a settings file that loads is not an object");
    fuzz::Require(text == input, "the loaded text is not the file's text");
    fuzz::Require(log.Entries().empty(), "a good settings file logs");
    ReadInt(object, SettingsFile::kWatchedTutorial);
    ReadInt(object, SettingsFile::kSelectedLanguage);
    ReadText(object, SettingsFile::kLanguage);

    // Written back, the file reads as the same object.
    SettingsFile::Save(files, path, object);
    Json again;
    fuzz::Require(SettingsFile::Load(files, path, log, text, again),
                  "a settings file written by the app does not load");
    fuzz::Require(again == object, "a settings file reads differently once written back");
    return 0;
}
