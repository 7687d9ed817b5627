#include "backends/GpsdLocation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The most one WaitFor may take, not a pause: a wait ends as soon as its condition holds. A test
// with two waits can take twice this before it fails.
constexpr auto kDeadline = std::chrono::seconds(30);

// A port on the loopback that nothing listens on at the moment of asking.
std::string FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks bind for any free port, and getsockname then reads back which one was
    // given.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // The non-fatal form is needed because ASSERT_* returns void and cannot be used in a
        // function with a result.
        ADD_FAILURE() << "cannot find a free port";
    }
    ::close(fd);
    return std::to_string(ntohs(address.sin_port));
}

bool Accepts(const std::string& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string FindProgram(const std::string& name, const std::string& extraFolders) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path ? path : "") + ":" + extraFolders);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// Blocks on the backend's own change notifications until `done` holds or the deadline
// passes; the daemon runs in real time, so nothing here is stepped.
template <class Done>
bool WaitFor(const GpsdLocation& location, Done done) {
    // Fixed once, so a steady stream of updates cannot keep pushing the end of the wait back.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        // The count is read before the condition is tested. An update landing between the test and
        // the wait then already differs from `seen`, so it is not slept through.
        const auto seen = location.UpdateCount();
        if (done()) {
            return true;
        }
        if (!location.WaitForUpdate(seen, deadline)) {
            // One last look, for a change that came in just as the time ran out.
            return done();
        }
    }
}

// A real gpsd, started by gpsfake on a free loopback port, replaying a receiver's log
// from tests/backends/data over and over until the test ends it.
class GpsdLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gpsfake_ = FindProgram("gpsfake", "");
        if (gpsfake_.empty() || FindProgram("gpsd", "/usr/sbin:/sbin").empty()) {
            GTEST_SKIP() << "gpsfake or gpsd is not installed (Debian packages gpsd and "
                            "gpsd-clients; tools/setup.sh installs them)";
        }
    }

    void TearDown() override { StopDaemon(); }

    // Starts the daemon and returns once it accepts connections.
    void StartDaemon(const std::string& logName) {
        port_ = FreePort();
        const std::string log = std::string(WF_SOURCE_DIR) + "/tests/backends/data/" + logName;
        output_ = dir_.File("gpsfake.out");
        std::vector<std::string> args = {gpsfake_, "-q", "-c", "0.05", "-P", port_, log};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);

        // Everything the child needs is made before fork(): after it, in a process with
        // threads, only async-signal-safe calls are allowed.
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int lifeline[2];
        ASSERT_TRUE(devNull >= 0 && out >= 0 && ::pipe2(lifeline, O_CLOEXEC) == 0);
        watchdog_ = ::fork();
        if (watchdog_ == 0) {
            RunWatchdog(lifeline, devNull, out, argv.data());
        }
        ::close(lifeline[0]);
        ::close(devNull);
        ::close(out);
        lifeline_ = lifeline[1];
        ASSERT_GT(watchdog_, 0) << "cannot fork";

        // gpsd says nothing when it starts listening: try the port until it answers, and
        // stop at once if gpsfake gave up.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!Accepts(port_)) {
            int status = 0;
            if (::waitpid(watchdog_, &status, WNOHANG) == watchdog_) {
                watchdog_ = -1;
                FAIL() << "gpsfake ended before gpsd listened: " << Output();
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "gpsd did not listen on port " << port_ << ": " << Output();
            ::poll(nullptr, 0, 20);  // a pause between attempts, not a measure of anything
        }
    }

    void StopDaemon() {
        if (lifeline_ >= 0) {
            ::close(lifeline_);
            lifeline_ = -1;
        }
        if (watchdog_ > 0) {
            ::kill(-watchdog_, SIGKILL);  // the watchdog leads the group
            int status = 0;
            ::waitpid(watchdog_, &status, 0);
            watchdog_ = -1;
        }
    }

    // The child: a process group of its own, with gpsfake (and the gpsd that gpsfake
    // starts) in it. The watchdog ends the whole group as soon as the test closes its end
    // of the lifeline, which the kernel also does when the test process dies in any way,
    // so a killed test run leaves no daemon behind. It also ends when gpsfake gives up.
    [[noreturn]] static void RunWatchdog(const int lifeline[2], int devNull, int out,
                                         char* const argv[]) {
        ::setpgid(0, 0);
        ::close(lifeline[1]);
        const pid_t gpsfake = ::fork();
        if (gpsfake == 0) {
            ::dup2(devNull, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        for (;;) {
            pollfd end{lifeline[0], POLLIN, 0};
            if (::poll(&end, 1, 100) > 0) {
                break;
            }
            int status = 0;
            if (gpsfake < 0 || ::waitpid(gpsfake, &status, WNOHANG) == gpsfake) {
                break;
            }
        }
        ::kill(0, SIGKILL);
        ::_exit(0);
    }

    std::string Output() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Reads port_ at the time of the call, so StartDaemon has to come first.
    GpsdLocation::Endpoint Endpoint() const { return {"127.0.0.1", port_}; }

    test::TempDir dir_;
    std::string gpsfake_;
    std::string output_;
    std::string port_;
    pid_t watchdog_ = -1;
    int lifeline_ = -1;
};

TEST_F(GpsdLocationTest, ReadsTheDaemonsFixAfterTheReportsWithout) {
    StartDaemon("gpsd-fix.nmea");
    GpsdLocation location(Endpoint());
    EXPECT_TRUE(location.IsEnabledByUser());
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);

    location.Start();
    // The connection proceeds in the background and may already have a fix by now, so either
    // status is right.
    EXPECT_THAT(location.Status(), AnyOf(LocationStatus::Initializing, LocationStatus::Running));
    // Waiting to leave Initializing, not to reach Running, lets a failure end the wait at once;
    // the next assertion then shows the problems.
    ASSERT_TRUE(WaitFor(location, [&] {
        return location.Status() != LocationStatus::Initializing;
    })) << Output();
    // The streamed TakeProblems runs only if the assertion fails, so it does not empty the list
    // that is checked at the end of the test.
    ASSERT_EQ(location.Status(), LocationStatus::Running)
        << ::testing::PrintToString(location.TakeProblems());
    EXPECT_NEAR(location.LastReading().latitude, 38.7075f, 1e-4);
    EXPECT_NEAR(location.LastReading().longitude, -9.1364f, 1e-4);
    EXPECT_GT(location.ReportCount(), 0);
    EXPECT_TRUE(location.TakeProblems().empty());
}

TEST_F(GpsdLocationTest, ReportsWithoutAFixKeepItInitializing) {
    StartDaemon("gpsd-nofix.nmea");
    GpsdLocation location(Endpoint());
    location.Start();
    // Reports keep coming with NaN for the position; none of it may become a reading.
    ASSERT_TRUE(WaitFor(location, [&] {
        // The second half stops the wait early if the status changes; the expectation below then
        // fails without using up the deadline.
        return location.ReportCount() >= 4 || location.Status() != LocationStatus::Initializing;
    })) << Output();
    EXPECT_EQ(location.Status(), LocationStatus::Initializing);
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
    EXPECT_EQ(location.LastReading().longitude, 0.0f);
}

TEST_F(GpsdLocationTest, ADroppedConnectionFailsAndKeepsTheLastFix) {
    StartDaemon("gpsd-fix.nmea");
    GpsdLocation location(Endpoint());
    location.Start();
    // There must be a fix before the daemon is stopped, or there would be nothing to keep.
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Running; }))
        << Output();

    StopDaemon();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Failed; }));
    EXPECT_NEAR(location.LastReading().latitude, 38.7075f, 1e-4);
    EXPECT_THAT(location.TakeProblems(),
                ElementsAre("gpsd at 127.0.0.1:" + port_ + ": the connection was lost"));
    EXPECT_TRUE(location.TakeProblems().empty());  // each problem is handed over once
}

TEST_F(GpsdLocationTest, ResetStopsWatchingAndStartConnectsAgain) {
    StartDaemon("gpsd-fix.nmea");
    GpsdLocation location(Endpoint());
    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Running; }))
        << Output();

    // Unlike a lost connection, Reset clears the reading and the count. The longitude checked at
    // the end must therefore come from the second connection.
    location.Reset();
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
    EXPECT_EQ(location.ReportCount(), 0);

    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Running; }))
        << Output();
    EXPECT_NEAR(location.LastReading().longitude, -9.1364f, 1e-4);
}

// A plain TEST without the fixture, so it also runs where gpsd is not installed.
TEST(GpsdLocationUnreachable, NoDaemonOnThePortFails) {
    const std::string port = FreePort();
    GpsdLocation location({"127.0.0.1", port});
    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Failed; }));
    const auto problems = location.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("gpsd at 127.0.0.1:" + port + ": cannot connect"));
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
}

// A listener whose queue is full and that never accepts: a connect to it hangs, as to a
// far host that drops packets.
class Blackhole {
  public:
    Blackhole() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = std::to_string(ntohs(address.sin_port));
        // These connects take up the listener's queue. They are non-blocking because those that do
        // not fit would otherwise hang this constructor, and they stay open until the destructor
        // to keep the queue full.
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~Blackhole() {
        for (const int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }
    const std::string& Port() const { return port_; }

  private:
    int listener_ = -1;
    int fillers_[3] = {-1, -1, -1};
    std::string port_;
};

TEST(GpsdLocationUnreachable, StoppingDuringAHangingConnectDoesNotWaitForIt) {
    Blackhole blackhole;
    {
        // The inner scope destroys the location while the blackhole still exists, so its
        // destructor also meets a connect in progress.
        GpsdLocation location({"127.0.0.1", blackhole.Port()});
        location.Start();
        EXPECT_EQ(location.Status(), LocationStatus::Initializing);
        location.Reset();  // would block here, for minutes, if it waited for the connect
        EXPECT_EQ(location.Status(), LocationStatus::Stopped);
        location.Start();
        EXPECT_EQ(location.Status(), LocationStatus::Initializing);
    }  // and here
}

TEST(GpsdLocationEndpoint, ReadsHostAndPort) {
    const struct {
        std::string text;
        std::string host;
        std::string port;
        std::string described;
    } cases[] = {
        {"", "localhost", "2947", "gpsd at localhost:2947"},
        {"gps.local", "gps.local", "2947", "gpsd at gps.local:2947"},
        {"127.0.0.1:3000", "127.0.0.1", "3000", "gpsd at 127.0.0.1:3000"},
        {":4000", "localhost", "4000", "gpsd at localhost:4000"},
        {"[::1]:5000", "::1", "5000", "gpsd at [::1]:5000"},
        {"[::1]", "::1", "2947", "gpsd at [::1]:2947"},
        {"fe80::1", "fe80::1", "2947", "gpsd at [fe80::1]:2947"},
        {"host:", "host", "2947", "gpsd at host:2947"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto endpoint = GpsdLocation::ParseEndpoint(c.text);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        // Describe puts the brackets back around a host that contains colons: fe80::1 with the
        // default port becomes [fe80::1]:2947.
        EXPECT_EQ(GpsdLocation(endpoint).Describe(), c.described);
    }
    // A port must be all digits from 1 to 65535, and a bracketed host must be closed and followed
    // by nothing or by a colon and port.
    for (const std::string bad :
         {"host:port", "host:0", "host:65536", "host:80x", "[::1", "[::1]x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(GpsdLocation::ParseEndpoint(bad), PlatformError);
    }
}

}  // namespace
}  // namespace wf
