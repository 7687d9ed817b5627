/*
 * Checks that the preferences store saves each text to its JSON file as it is set, and that an
 * unusable file leaves an empty store with a problem to report instead of a failed start. Each
 * test works on a path in its own scratch folder and opens new stores on it to see what reached
 * the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/FilePreferences.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FilePreferences, KeepsTextsAcrossStoresAndWritesThemAtOnce) {
    test::TempDir temp;
    const std::string path = temp.File("preferences.json");
    {
        FilePreferences prefs(path);
        EXPECT_FALSE(prefs.HasKey("Language"));
        prefs.SetString("Language", "pt");
    }
    // The first store is gone by now, so the text can only come from the file.
    FilePreferences again(path);
    EXPECT_EQ(again.GetString("Language"), "pt");
    EXPECT_TRUE(again.Problem().empty());
}

// A file the store cannot read is kept aside, each one under its own number, and the
// store starts empty with a problem that names the file and the reason.
TEST(FilePreferences, BrokenFilesAreKeptAsideEachUnderItsOwnName) {
    test::TempDir temp;
    const std::string path = temp.File("preferences.json");
    // The third text nests 20000 arrays against a limit of 64. The last holds kMaxBytes letters
    // plus 15 characters of JSON around them, so it is just over the size limit.
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"{\"Language\":", "JSON parse error"},
        {"{\"GalleryCounter.Wayfable\":1e400}", "number out of range"},
        {"{\"a\":" + std::string(20000, '[') + std::string(20000, ']') + ",\"b\":\"x\"}",
         "nested deeper than 64 levels"},
        {"{\"Language\":\"" + std::string(FilePreferences::kMaxBytes, 'x') + "\"}",
         "more than the 1048576"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Replaces the valid file the round before left, while the files set aside stay in the
        // folder. Their names therefore run on: .broken for i = 0, .broken.2 for i = 1, up to
        // .broken.4.
        Write(path, cases[i].text);
        FilePreferences prefs(path);
        const std::string aside =
            path + ".broken" + (i == 0 ? std::string() : "." + std::to_string(i + 1));
        EXPECT_FALSE(prefs.HasKey("Language"));
        EXPECT_NE(prefs.Problem().find(cases[i].why), std::string::npos) << prefs.Problem();
        EXPECT_NE(prefs.Problem().find("moved to \"" + aside + "\""), std::string::npos)
            << prefs.Problem();
        EXPECT_EQ(Read(aside), cases[i].text);
        prefs.SetString("Language", "it");
        // Opened while prefs is still alive, so the text must have been written by SetString
        // itself and not when the store is destroyed.
        EXPECT_EQ(FilePreferences(path).GetString("Language"), "it");
    }
}

TEST(FilePreferences, AFolderInItsPlaceIsAProblemNotACrash) {
    test::TempDir temp;
    const std::string path = temp.File("preferences.json");
    fs::create_directories(path);
    // Unlike a broken file, the folder is not moved aside: opening only records the problem, and
    // the first attempt to save is what throws.
    FilePreferences prefs(path);
    EXPECT_NE(prefs.Problem().find("is a folder"), std::string::npos) << prefs.Problem();
    EXPECT_THROW(prefs.SetString("Language", "en"), PlatformError);
    EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
}  // namespace wf
