/*
 * Runs the sentence file installer against a scratch content folder and a scratch cache, then
 * checks the returned names and the cached texts. A first pass fills the cache, and a second pass
 * decides by modification time which cached files the shipped ones replace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "backends/ContentInstaller.h"
#include "backends/DiskFileSystem.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

TEST(ContentInstaller, CopiesSentenceFilesWithoutReplacingNewerOnes) {
    test::TempDir dir;
    const std::string content = dir.File("content");
    fs::create_directories(content + "/SubsLib");
    WriteFileAtomically(content + "/SubsLib/LIS.json", "{\"shipped\": 1}");
    WriteFileAtomically(content + "/SubsLib/ROM.json", "{\"shipped\": 2}");
    WriteFileAtomically(content + "/SubsLib/notes.txt", "not a sentence file");
    DiskFileSystem files(dir.File("cache"));

    EXPECT_EQ(InstallSentenceFiles(content, files),
              (std::vector<std::string>{"LIS.json", "ROM.json"}));
    EXPECT_EQ(files.ReadText(files.CachePath() + "/SubsLib/LIS.json"), "{\"shipped\": 1}");
    EXPECT_FALSE(files.Exists(files.CachePath() + "/SubsLib/notes.txt"));

    // The cached LIS is edited later than the shipped one; ROM is older than a new shipment.
    const auto now = fs::file_time_type::clock::now();
    // The text is written before the times are set, since writing gives the file a fresh time. LIS
    // then stands an hour ahead of its shipped copy and is kept, while ROM stands an hour behind
    // and is copied again.
    files.WriteText(files.CachePath() + "/SubsLib/LIS.json", "{\"edited\": 1}");
    fs::last_write_time(files.CachePath() + "/SubsLib/LIS.json", now + std::chrono::hours(1));
    fs::last_write_time(files.CachePath() + "/SubsLib/ROM.json", now - std::chrono::hours(1));
    EXPECT_EQ(InstallSentenceFiles(content, files), std::vector<std::string>{"ROM.json"});
    EXPECT_EQ(files.ReadText(files.CachePath() + "/SubsLib/LIS.json"), "{\"edited\": 1}");

    // A content folder that does not exist installs nothing and raises no error.
    EXPECT_TRUE(InstallSentenceFiles(dir.File("nothing"), files).empty());
}

}  // namespace
}  // namespace wf
