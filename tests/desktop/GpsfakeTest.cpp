// A run script against a real gpsd: gpsfake (gpsd-clients) runs a private daemon on a
// free port and feeds it a short NMEA log. It waits on real time, so it has a ctest of
// its own, labelled slow.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fmt/format.h>

#include "tests/desktop/ScriptFixture.h"
#include "tests/support/GpsfakeDaemon.h"

namespace wf::host {
namespace {

std::string Nmea(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    return fmt::format("${}*{:02X}\n", body, sum);
}

using GpsfakeTest = test::ScriptFixture;

// Without the wait the start scene's twenty one-second waits pass in a fraction of a real
// second, before the daemon has a fix, and the location times out.
TEST_F(GpsfakeTest, TheStartSceneShowsTheDistanceOnceTheFixCame) {
    if (wf::test::GpsfakeDaemon::Program().empty()) {
        GTEST_SKIP() << "gpsfake or gpsd is not installed (Debian packages gpsd and "
                        "gpsd-clients; tools/setup.sh installs them)";
    }
    std::string log;
    for (int second = 0; second < 5; ++second) {
        const std::string time = fmt::format("0930{:02}.00", second);
        log += Nmea("GPRMC," + time + ",A,3842.4500,N,00908.1840,W,0.0,0.0,010526,,,A");
        log += Nmea("GPGGA," + time + ",3842.4500,N,00908.1840,W,1,08,0.9,10.0,M,50.0,M,,");
    }
    const std::string path = temp_.File("praca.nmea");
    std::ofstream(path) << log;
    wf::test::GpsfakeDaemon gpsd;
    ASSERT_EQ(gpsd.Start(path, temp_.File("gpsfake.out")), "");
    const std::string port = gpsd.Port();

    const std::string out =
        // A generous wait: the fix comes within a second here, but a loaded machine (a CI
        // run beside builds) has kept gpsd from reporting for over ten.
        Run(fmt::format("location gpsd 127.0.0.1:{}\nlocation wait-fix 60\nstart\nseconds 1\n"
                        "cards Canvas/Stories/List\n",
                        port));
    EXPECT_NE(
        out.find(fmt::format(
            "-- location wait-fix: gpsd at 127.0.0.1:{} has a fix at 38.7075, -9.1364", port)),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("\"distance\":\"0.00 km\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Timed Out"), std::string::npos) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out << gpsd.Output();
}

}  // namespace
}  // namespace wf::host
