#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "backends/DiskFileSystem.h"
#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ErrorOf(const std::string& path, uint64_t limit = FileSystem::kMaxReadBytes) {
    try {
        ReadWholeFile(path, limit);
    } catch (const PlatformError& e) {
        return e.what();
    }
    return "(read)";
}

TEST(AtomicFile, WritesThroughAHiddenSiblingAndLeavesOnlyTheFile) {
    test::TempDir temp;
    const std::string path = temp.File("album/Wayfable_1_05-03-21.png");
    EXPECT_EQ(TemporaryPathFor(path),
              temp.File("album/.Wayfable_1_05-03-21.png.tmp" + std::to_string(::getpid())));
    WriteFileAtomically(path, "one");
    WriteFileAtomically(path, "two");
    EXPECT_EQ(ReadWholeFile(path), "two");
    EXPECT_EQ(Names(temp.File("album")), std::vector<std::string>{"Wayfable_1_05-03-21.png"});
}

// What crashed writers leave is removed at the next start, unless its writer still runs;
// files that are not temporaries of ours stay whatever their names.
TEST(AtomicFile, StaleTemporariesAreRemovedAndLiveOnesKept) {
    test::TempDir temp;
    const std::string gone = "2147483646";  // no such process
    const std::string running = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    for (const std::string& name :
         {".cachedinfo.json.tmp" + gone, "cachedinfo.json.tmp" + gone, ".cachedinfo.json.tmp" + own,
          "Wayfable_3_05-03-21.png.tmp" + gone, ".preferences.json.tmp" + running,
          std::string("notes.txt.tmp12"), std::string("cachedinfo.json"),
          std::string("data.json.tmp")}) {
        std::ofstream(temp.File(name)) << "x";
    }
    EXPECT_EQ(RemoveStaleTemporaries(temp.Path(), "preferences.json"), 0u);
    EXPECT_EQ(RemoveStaleTemporaries(temp.Path()), 4u);
    EXPECT_EQ(Names(temp.Path()),
              (std::vector<std::string>{".preferences.json.tmp" + running, "cachedinfo.json",
                                        "data.json.tmp", "notes.txt.tmp12"}));
    // The phone's cache folder is cleaned when its file system comes up.
    std::ofstream(temp.File(".cachedinfo.json.tmp" + gone)) << "x";
    DiskFileSystem files(temp.Path());
    EXPECT_FALSE(fs::exists(temp.File(".cachedinfo.json.tmp" + gone)));
}

// A writer killed in the middle is cleaned up after by the next write of the same file,
// in whatever folder it writes; other files' temporaries and a running writer's stay.
TEST(AtomicFile, AWriteRemovesWhatKilledWritersOfTheSameFileLeft) {
    test::TempDir temp;
    const std::string gone = "2147483646";  // no such process
    const std::string running = std::to_string(::getppid());
    std::filesystem::create_directories(temp.File("pictures"));
    for (const std::string& name : {".shot.png.tmp" + gone, "shot.png.tmp" + gone,
                                    ".shot.png.tmp" + running, ".other.png.tmp" + gone}) {
        std::ofstream(temp.File("pictures/" + name)) << "x";
    }
    WriteFileAtomically(temp.File("pictures/shot.png"), "png");
    EXPECT_EQ(
        Names(temp.File("pictures")),
        (std::vector<std::string>{".other.png.tmp" + gone, ".shot.png.tmp" + running, "shot.png"}));
}

// A folder, a file over the limit and a device without end are each a clear error, not an
// empty text or all of memory.
TEST(AtomicFile, ReadsRefuseFoldersAndWhatIsTooBig) {
    test::TempDir temp;
    std::ofstream(temp.File("big.txt")) << std::string(2000, 'x');
    EXPECT_EQ(ErrorOf(temp.Path()), "\"" + temp.Path() + "\" is a folder, not a file");
    EXPECT_EQ(
        ErrorOf(temp.File("big.txt"), 1000),
        "\"" + temp.File("big.txt") + "\" is 2000 bytes, more than the 1000 that may be read");
    EXPECT_EQ(ErrorOf(temp.File("none")), "Could not find file \"" + temp.File("none") + "\"");
    EXPECT_EQ(ErrorOf("/dev/zero", 100000),
              "\"/dev/zero\" holds more than the 100000 bytes that may be read");
    EXPECT_EQ(ErrorOf(temp.File("big.txt")), "(read)");
}

}  // namespace
}  // namespace wf
