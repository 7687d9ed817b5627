// Files the command line is given that are no regular files (a named pipe without a
// writer, /dev/zero) or that are too large: each ends at once with one clear line naming
// the file. Every command runs in a child that an alarm ends, so a read that waits again
// fails its case instead of hanging the run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/TrackLocation.h"
#include "tests/desktop/CliOutcome.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

namespace fs = std::filesystem;

TEST(CliFileRead, PipesDevicesAndHugeFilesEndAtOnceWithAClearLine) {
    test::TempDir temp;
    const std::string t = temp.Path();
    ASSERT_EQ(::mkfifo((t + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((t + "/pipe.wfs").c_str(), 0600), 0);
    fs::create_directories(t + "/dev");
    ASSERT_EQ(::mkfifo((t + "/dev/preferences.json").c_str(), 0600), 0);
    // One byte past the track limit, sparse: the limit that the app's track reader and
    // `check` share.
    std::ofstream(t + "/huge.gpx") << "<";
    ASSERT_EQ(::truncate((t + "/huge.gpx").c_str(), TrackLocation::kMaxTrackBytes + 1), 0);
    const std::string tooBig = "is 67108865 bytes, more than the 67108864 that may be read";
    const auto script = [&](const std::string& name, const std::string& text) {
        std::ofstream(t + "/" + name) << Replace(text, "{T}", t);
        return t + "/" + name;
    };

    const struct {
        std::string input;
        std::vector<std::string> args;
        int status;
        std::string expected;
    } cases[] = {
        {"check of a pipe", {"check", "{T}/pipe"}, 1, "{T}/pipe: is not a regular file"},
        {"check of a too large track", {"check", "{T}/huge.gpx"}, 1, "{T}/huge.gpx: " + tooBig},
        {"run of a pipe",
         {"run", "{T}/pipe.wfs"},
         2,
         "wayfable: \"{T}/pipe.wfs\" is not a regular file"},
        {"a track on a pipe",
         {"run", script("pipe-track.wfs", "location track {T}/pipe\nstart\n")},
         2,
         "{T}/pipe-track.wfs:1: {T}/pipe: the track file is not a regular file"},
        {"a track on /dev/zero",
         {"run", script("zero-track.wfs", "location track /dev/zero\nstart\n")},
         2,
         "{T}/zero-track.wfs:1: /dev/zero: the track file is not a regular file"},
        {"a too large track",
         {"run", script("huge-track.wfs", "location track {T}/huge.gpx\n")},
         2,
         "{T}/huge-track.wfs:1: {T}/huge.gpx: the track file " + tooBig},
        {"an AR recording on a pipe",
         {"run", script("pipe-ar.wfs", "ar {T}/pipe\n")},
         0,
         "Cannot read the AR recording {T}/pipe: \"{T}/pipe\" is not a regular file"},
        {"a pipe as the phone's preference file",
         {"run", script("prefs.wfs", "echo ran\n"), "--device", "{T}/dev"},
         0,
         "The preference file \"{T}/dev/preferences.json\" is not a regular file; the file was "
         "moved to \"{T}/dev/preferences.json.broken\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<std::string> args;
        for (const auto& a : c.args) {
            args.push_back(Replace(a, "{T}", t));
        }
        std::string how;
        const auto outcome = test::RunInBoundedChild(
            [&] {
                const CliOutcome o = Wayfable(args);
                return std::to_string(o.status) + "\n" + o.out + o.err;
            },
            20, &how);
        ASSERT_TRUE(outcome) << how;
        const std::string expected = Replace(c.expected, "{T}", t);
        EXPECT_EQ(outcome->substr(0, outcome->find('\n')), std::to_string(c.status)) << *outcome;
        EXPECT_NE(outcome->find(expected), std::string::npos) << expected << "\n" << *outcome;
    }
    // The pipe was kept aside, not lost.
    EXPECT_TRUE(fs::is_fifo(t + "/dev/preferences.json.broken"));
}

}  // namespace
}  // namespace wf::host
