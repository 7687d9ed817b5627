// Links the app opens reach the desktop's handler (xdg-open) only when asked, only web
// links, and as one argument with no shell in between. A fake xdg-open first on PATH
// writes the arguments it was given.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "desktop/Cli.h"
#include "desktop/DeviceHost.h"
#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

namespace fs = std::filesystem;

// A folder holding a fake xdg-open, put first on PATH while the fixture lives.
class FakeXdgOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string fake = temp_.File("bin/xdg-open");
        fs::create_directories(temp_.File("bin"));
        // The count of arguments, then each on its own line; renamed into place whole.
        std::ofstream(fake) << "#!/bin/sh\n"
                               "printf '%s\\n' \"$#\" \"$@\" > \"$0.part\" && mv \"$0.part\" \""
                            << Opened() << "\"\n";
        fs::permissions(fake, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (temp_.File("bin") + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string Opened() const { return temp_.File("opened"); }

    // Waits for the fake to end (it is the test's only child) and returns its arguments;
    // empty when nothing was started. A fake that has ended may have been reaped already
    // by the opener; its file is whole then, as it is renamed into place.
    std::vector<std::string> WaitForOpened() const {
        int status = 0;
        if (::waitpid(-1, &status, 0) == -1) {
            EXPECT_EQ(errno, ECHILD);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> lines;
        std::ifstream in(Opened());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        fs::remove(Opened());
        return lines;
    }

    DeviceFolders Folders() const {
        return {temp_.File("phone/cache"), temp_.File("phone/preferences.json"),
                temp_.File("phone/pictures")};
    }

    test::TempDir temp_;

  private:
    std::string oldPath_;
};

TEST_F(FakeXdgOpen, WebLinksGoAsOneArgumentOtherLinksAreRefused) {
    DeviceHost host(Folders(), DefaultContentRoot());
    // Off by default: the link is recorded and nothing is started.
    host.GetEngine().Links().Open("https://example.org/");
    EXPECT_TRUE(WaitForOpened().empty());

    host.OpenLinksOnDesktop(true);
    // Quotes and shell syntax stay inside the one argument.
    const std::string tricky = "https://example.org/a?q=1;touch${IFS}x&y=$(id)'\"`|<b>";
    for (const std::string& url : {tricky, std::string("HTTP://example.org/x")}) {
        host.GetEngine().Links().Open(url);
        EXPECT_EQ(WaitForOpened(), (std::vector<std::string>{"1", url}));
    }
    // It holds across a restart of the app.
    host.Restart();
    host.GetEngine().Links().Open("http://example.org/");
    EXPECT_EQ(WaitForOpened(), (std::vector<std::string>{"1", "http://example.org/"}));

    for (const char* url :
         {"file:///etc/passwd", "-x https://example.org/", "javascript:alert(1)",
          "https:example.org", "ftp://example.org/", "https://example.org/a b", "https://", ""}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(host.GetEngine().Links().Open(url), PlatformError);
        EXPECT_TRUE(WaitForOpened().empty());
    }
    // Every link is in the record, refused ones too: the app did ask for them.
    EXPECT_EQ(host.Links().opened.size(), 12u);
    EXPECT_EQ(host.Links().opened[1], tricky);
}

// `run --open-links` hands the directions link of a card to the desktop; without it the
// link is only in the transcript.
TEST_F(FakeXdgOpen, RunOpensLinksOnlyWhenAsked) {
    const std::string script = temp_.File("links.wfs");
    std::ofstream(script) << "clock 2021-03-05T10:00:00+00:00\n"
                             "location at 38.7075 -9.1364\n"
                             "start\n"
                             "press Canvas/LanguagePanel/English\n"
                             "press Canvas/TutorialPanel/Close\n"
                             "seconds 1\n"
                             "directions Canvas/Stories/List 1\n"
                             "links\n";
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "--open-links" : "without --open-links");
        std::vector<std::string> args{"wayfable", "run", script, "--json"};
        if (open) {
            args.push_back("--open-links");
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        ::testing::internal::CaptureStdout();
        const int status = RunCli(static_cast<int>(argv.size()), argv.data());
        const std::string transcript = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << transcript;
        std::smatch link;
        ASSERT_TRUE(std::regex_search(transcript, link,
                                      std::regex(R"re("opened","value":\["(https://[^"]+)"\])re")))
            << transcript;
        const std::vector<std::string> opened = WaitForOpened();
        if (open) {
            EXPECT_EQ(opened, (std::vector<std::string>{"1", link[1].str()}));
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

}  // namespace
}  // namespace wf::host
