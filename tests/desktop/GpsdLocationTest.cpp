/*
 * Tests a GpsdLocation against a live gpsd that replays a recorded log, and against ports where no
 * daemon answers. The fixture tests start the daemon first, because that fills in the port the
 * endpoint is built from, then call Start and block in WaitFor until the status or report count
 * they want is seen. The unreachable tests do without a daemon, using a port with no listener or a
 * listener that never accepts. The last test parses endpoint texts and opens no connection.
 */
#include "desktop/devices/GpsdLocation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/PlatformError.h"
#include "tests/support/GpsfakeDaemon.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Generous: on a loaded machine gpsfake has taken over ten seconds to replay its first
// sentences.
constexpr auto kDeadline = std::chrono::seconds(90);

// A port on the loopback that nothing listens on at the moment of asking.
std::string FreePort() {
    // The port in the zeroed address stays 0, which makes bind pick an unused one; getsockname
    // then writes the chosen port back into the same address.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // ADD_FAILURE marks the test as failed without returning, as the fatal assertions cannot
        // be used in a function that returns a value.
        ADD_FAILURE() << "cannot find a free port";
    }
    ::close(fd);
    return std::to_string(ntohs(address.sin_port));
}

// Blocks on the backend's own change notifications until `done` holds or the deadline
// passes; the daemon runs in real time, so nothing here is stepped.
template <class Done>
bool WaitFor(const GpsdLocation& location, Done done) {
    // One deadline covers the whole wait, so a steady stream of updates cannot keep extending it.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        // The count is read before the condition is tested, so an update that lands between the
        // test and the wait is already newer than `seen` and is not slept through.
        const auto seen = location.UpdateCount();
        if (done()) {
            return true;
        }
        // When the wait gives up, the condition gets one last look, as it may have come true in
        // the meantime.
        if (!location.WaitForUpdate(seen, deadline)) {
            return done();
        }
    }
}

// A real gpsd, started by gpsfake on a free loopback port, replaying a receiver's log
// from tests/backends/data over and over until the test ends it.
class GpsdLocationTest : public ::testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running, so the tests below need no check of
    // their own.
    void SetUp() override {
        if (test::GpsfakeDaemon::Program().empty()) {
            GTEST_SKIP() << "gpsfake or gpsd is not installed (Debian packages gpsd and "
                            "gpsd-clients; tools/setup.sh installs them)";
        }
    }

    // Starts the daemon and returns once it accepts connections.
    void StartDaemon(const std::string& logName) {
        const std::string log = std::string(WF_SOURCE_DIR) + "/tests/backends/data/" + logName;
        // Start answers with text: empty means success, and anything else is printed by the failed
        // assertion.
        ASSERT_EQ(daemon_.Start(log, dir_.File("gpsfake.out")), "");
        port_ = daemon_.Port();
    }
    void StopDaemon() { daemon_.Stop(); }
    std::string Output() const { return daemon_.Output(); }

    // Holds a usable port only after StartDaemon; until then port_ is empty.
    GpsdLocation::Endpoint Endpoint() const { return {"127.0.0.1", port_}; }

    // Declared before the daemon and so destroyed after it: the folder with the daemon's log and
    // output file outlasts the process using them.
    test::TempDir dir_;
    test::GpsfakeDaemon daemon_;
    std::string port_;
};

// The whole normal path, from Stopped through Initializing to Running, with no problem reported on
// the way.
TEST_F(GpsdLocationTest, ReadsTheDaemonsFixAfterTheReportsWithout) {
    StartDaemon("gpsd-fix.nmea");
    GpsdLocation location(Endpoint());
    EXPECT_TRUE(location.IsEnabledByUser());
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);

    location.Start();
    // The connection is made beside the test in real time, so either state is right immediately
    // after Start.
    EXPECT_THAT(location.Status(), AnyOf(LocationStatus::Initializing, LocationStatus::Running));
    // Waits for the end of Initializing, not for Running, so that a failure ends the wait at once
    // and the next assertion prints the problems instead of sitting out the deadline.
    ASSERT_TRUE(WaitFor(location, [&] {
        return location.Status() != LocationStatus::Initializing;
    })) << Output();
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
        // A change of status ends the wait too, so a wrong Running or Failed shows up in the next
        // check without waiting for four reports.
        return location.ReportCount() >= 4 || location.Status() != LocationStatus::Initializing;
    })) << Output();
    EXPECT_EQ(location.Status(), LocationStatus::Initializing);
    // An exact comparison is enough: a NaN that slipped through would fail it, as NaN equals
    // nothing.
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
    EXPECT_EQ(location.LastReading().longitude, 0.0f);
}

TEST_F(GpsdLocationTest, ADroppedConnectionFailsAndKeepsTheLastFix) {
    StartDaemon("gpsd-fix.nmea");
    GpsdLocation location(Endpoint());
    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Running; }))
        << Output();

    // Stopped only after Running was seen, so there is a position to keep and the problem is a
    // lost connection, not a refused one.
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

    // The checks that follow do not wait: status, reading and report count must all be cleared by
    // the time Reset returns.
    location.Reset();
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
    EXPECT_EQ(location.ReportCount(), 0);

    // The daemon is still running, so the same object must be able to open a second connection and
    // get a position afresh.
    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Running; }))
        << Output();
    EXPECT_NEAR(location.LastReading().longitude, -9.1364f, 1e-4);
}

TEST(GpsdLocationUnreachable, NoDaemonOnThePortFails) {
    const std::string port = FreePort();
    GpsdLocation location({"127.0.0.1", port});
    location.Start();
    ASSERT_TRUE(WaitFor(location, [&] { return location.Status() == LocationStatus::Failed; }));
    // Kept in a variable because taking the problems also empties the list.
    const auto problems = location.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("gpsd at 127.0.0.1:" + port + ": cannot connect"));
    EXPECT_EQ(location.LastReading().latitude, 0.0f);
}

// A listener whose queue is full and that never accepts: a connect to it hangs, as to a
// far host that drops packets.
class Blackhole {
  public:
    // With a backlog of 0 the queue has hardly any room, and the three fillers use it up. They are
    // non-blocking, so the constructor itself does not hang on a connect that cannot finish.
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
    // Held open for the object's whole life so that the queue stays full.
    int fillers_[3] = {-1, -1, -1};
    std::string port_;
};

// The blackhole is declared outside the inner block, so it outlives the location and the connect
// still hangs while the location is destroyed.
TEST(GpsdLocationUnreachable, StoppingDuringAHangingConnectDoesNotWaitForIt) {
    Blackhole blackhole;
    {
        GpsdLocation location({"127.0.0.1", blackhole.Port()});
        location.Start();
        EXPECT_EQ(location.Status(), LocationStatus::Initializing);
        location.Reset();  // would block here, for minutes, if it waited for the connect
        EXPECT_EQ(location.Status(), LocationStatus::Stopped);
        // Started again so that the destructor, too, meets a pending connect.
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
    // An empty host becomes localhost and an empty port 2947. "fe80::1" has several colons and no
    // brackets, so all of it is the host, and Describe adds the brackets that set it apart from
    // the port.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto endpoint = GpsdLocation::ParseEndpoint(c.text);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(GpsdLocation(endpoint).Describe(), c.described);
    }
    // In turn: a port that is no number, one below and one above the range 1 to 65535, trailing
    // text after the digits, an unclosed bracket, and text after the bracket that is not a port.
    for (const std::string bad :
         {"host:port", "host:0", "host:65536", "host:80x", "[::1", "[::1]x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(GpsdLocation::ParseEndpoint(bad), PlatformError);
    }
}

}  // namespace
}  // namespace wf
