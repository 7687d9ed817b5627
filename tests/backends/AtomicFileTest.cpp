#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "backends/DiskFileSystem.h"
#include "platform/PlatformError.h"
#include "tests/support/BoundedChild.h"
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

// Only regular files are read, each within its limit: a pipe without a writer, a device
// without end and a link to one are refused at once by name (each read runs in a child
// that an alarm ends, so that a read that waits fails here instead of hanging the run);
// a file over the limit is refused by its size, before any of it is read.
TEST(AtomicFile, ReadsOnlyRegularFilesWithinTheirLimit) {
    using Kind = FileReadError::Kind;
    test::TempDir temp;
    std::ofstream(temp.File("plain.txt")) << "text";
    ASSERT_EQ(::mkfifo(temp.File("pipe").c_str(), 0600), 0);
    fs::create_directory(temp.File("folder"));
    fs::create_symlink("/dev/zero", temp.File("zero-link"));
    fs::create_symlink(temp.File("plain.txt"), temp.File("plain-link"));
    // Sparse: four gigabytes on paper, nothing on the disk.
    std::ofstream(temp.File("huge.txt")) << "";
    ASSERT_EQ(::truncate(temp.File("huge.txt").c_str(), 4LL << 30), 0);
    const auto q = [](const std::string& path) { return "\"" + path + "\""; };
    const struct {
        std::string path;
        Kind kind;
        std::string message;  // empty: read, giving "text" (the kind is then unused)
    } cases[] = {
        {temp.File("pipe"), Kind::NotRegular, q(temp.File("pipe")) + " is not a regular file"},
        {temp.File("folder"), Kind::Folder, q(temp.File("folder")) + " is a folder, not a file"},
        {"/dev/zero", Kind::NotRegular, "\"/dev/zero\" is not a regular file"},
        {temp.File("zero-link"), Kind::NotRegular,
         q(temp.File("zero-link")) + " is not a regular file"},
        {temp.File("huge.txt"), Kind::TooBig,
         q(temp.File("huge.txt")) +
             " is 4294967296 bytes, more than the 16777216 that may be read"},
        {temp.File("none"), Kind::Missing, "Could not find file " + q(temp.File("none"))},
        {temp.File("plain.txt/below"), Kind::Missing,
         "Could not find file " + q(temp.File("plain.txt/below"))},
        {temp.File("plain.txt"), Kind::Missing, ""},
        {temp.File("plain-link"), Kind::Missing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string how;
        const auto outcome = test::RunInBoundedChild(
            [&] {
                try {
                    return "read:" + ReadWholeFile(c.path);
                } catch (const FileReadError& e) {
                    return std::to_string(static_cast<int>(e.GetKind())) + ":" + e.what();
                }
            },
            10, &how);
        ASSERT_TRUE(outcome) << how;
        EXPECT_EQ(*outcome, c.message.empty()
                                ? "read:text"
                                : std::to_string(static_cast<int>(c.kind)) + ":" + c.message);
    }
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

// The limit holds for what is read, and a reason without the name serves callers that
// name the file their own way.
TEST(AtomicFile, ReadFailuresCarryAReasonWithoutTheName) {
    test::TempDir temp;
    std::ofstream(temp.File("big.txt")) << std::string(2000, 'x');
    try {
        ReadWholeFile(temp.File("big.txt"), 1000);
        ADD_FAILURE() << "read";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.GetKind(), FileReadError::Kind::TooBig);
        EXPECT_EQ(e.what(), "\"" + temp.File("big.txt") +
                                "\" is 2000 bytes, more than the 1000 that may be read");
        EXPECT_EQ(e.Reason(), "is 2000 bytes, more than the 1000 that may be read");
    }
    EXPECT_EQ(ReadWholeFile(temp.File("big.txt"), 2000), std::string(2000, 'x'));
    EXPECT_EQ(ErrorOf(temp.File("none")), "Could not find file \"" + temp.File("none") + "\"");
}

// A stop asked for ends a read between its pieces, and once the check is taken away
// reads go on as before.
TEST(AtomicFile, AStopEndsARead) {
    test::TempDir temp;
    std::ofstream(temp.File("file.txt")) << "text";
    SetReadStopCheck([] { return true; });
    const std::string stopped = ErrorOf(temp.File("file.txt"));
    SetReadStopCheck(nullptr);
    EXPECT_EQ(stopped,
              "\"" + temp.File("file.txt") + "\" was not read to its end: a stop was asked for");
    EXPECT_EQ(ReadWholeFile(temp.File("file.txt")), "text");
}

}  // namespace
}  // namespace wf
