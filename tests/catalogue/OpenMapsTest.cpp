/*
 * Drives the OpenMaps component through simulated frames and seconds against the fixture's fake
 * location service, log and link recorder. Tests set up location_ first, add the component, then
 * step time so that its start sequence can run, and finally look at the position fields, the Info
 * messages or the link opened. The link tests also check how the origin is formatted and how
 * destination texts are escaped. The last test needs no scene, as it calls the static
 * CoordinateText directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/OpenMaps.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

class OpenMapsTest : public test::CatalogueFixture {
  protected:
    // Each call makes a new object, so a test that calls this twice has two independent components
    // sharing one location_ and one log.
    OpenMaps& AddMaps() { return MakeObject("Location").AddComponent<OpenMaps>(); }
};

TEST_F(OpenMapsTest, RunningAtTheFirstTestReadsThePositionWithoutWaiting) {
    location_.position = {38.7f, -9.14f};
    auto& maps = AddMaps();
    StepFrames(1);  // the start sequence runs to its end at once
    EXPECT_TRUE(maps.hasGPSPosition);
    EXPECT_FLOAT_EQ(maps.mylat, 38.7f);
    EXPECT_FLOAT_EQ(maps.mylon, -9.14f);
    EXPECT_EQ(location_.StartCount(), 1);
    EXPECT_TRUE(log().Messages(LogLevel::Info).empty());
}

TEST_F(OpenMapsTest, WaitsInOneSecondStepsUntilTheServiceRuns) {
    location_.startupDelaySeconds = 3.0;
    auto& maps = AddMaps();
    StepFrames(1);
    // The status is looked at once a second, so the service's start at 3.0 s may be noticed up to
    // a second later. The two steps reach 2.9 s and then 4.1 s, on either side of that window.
    StepSeconds(2.9);
    EXPECT_FALSE(maps.hasGPSPosition);
    StepSeconds(1.2);
    EXPECT_TRUE(maps.hasGPSPosition);
}

// A service that stays Initializing, or comes up only during the last wait, times out
// after exactly twenty waits.
TEST_F(OpenMapsTest, TwentyWaitsThenTimedOut) {
    for (const double delay : {1e9, 19.5}) {
        SCOPED_TRACE(delay);
        // Both passes share one fixture. The previous component goes, and a frame runs, before the
        // log is cleared, so the single "Timed Out" counted below belongs to this pass.
        engine().SceneRoot().DestroyChildren();
        StepFrames(1);
        log().Clear();
        location_.Reset();
        location_.startupDelaySeconds = delay;
        auto& maps = AddMaps();
        StepFrames(1);
        // 19.9 s and then 20.1 s bracket the end of the twentieth one-second wait.
        StepSeconds(19.9);
        EXPECT_FALSE(log().Contains(LogLevel::Info, "Timed Out"));
        StepSeconds(0.2);
        EXPECT_EQ(log().Count(LogLevel::Info, "Timed Out"), 1u);
        EXPECT_FALSE(maps.hasGPSPosition);
        // With the 19.5 s delay the service is up by now, yet the position stays unset: giving up
        // is final.
        StepSeconds(30);
        EXPECT_FALSE(maps.hasGPSPosition);
    }
}

TEST_F(OpenMapsTest, FailureAndDisabledLocationGiveNoPosition) {
    location_.outcome = LocationStatus::Failed;
    auto& failed = AddMaps();
    StepFrames(2);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Unable to determin device location"));
    EXPECT_FALSE(failed.hasGPSPosition);

    log().Clear();
    location_.Reset();
    location_.enabledByUser = false;
    auto& disabled = AddMaps();
    // Longer than the twenty waits, so the exact comparison below also shows that no "Timed Out"
    // follows the refusal.
    StepSeconds(25);
    EXPECT_EQ(log().Messages(LogLevel::Info), std::vector<std::string>{"User has not Enabled GPS"});
    EXPECT_EQ(location_.StartCount(), 0);
    EXPECT_FALSE(disabled.hasGPSPosition);
}

TEST_F(OpenMapsTest, StoppedAfterTheWaitCountsAsAPosition) {
    location_.outcome = LocationStatus::Stopped;
    location_.position = {1.5f, 2.5f};
    auto& maps = AddMaps();
    StepFrames(1);
    EXPECT_TRUE(maps.hasGPSPosition);
    EXPECT_FLOAT_EQ(maps.mylon, 2.5f);
}

TEST_F(OpenMapsTest, DirectionsLinkFromDevicePositionToDestination) {
    struct Case {
        float lat;
        float lon;
        bool positioned;
        const char* destLat;
        const char* destLon;
        const char* path;
    };
    const Case cases[] = {
        {45.0f, 10.0f, true, "45.002", "10.003", "45,10/45.002,10.003"},
        {45.12345f, -9.5f, true, "38.6916", "-9.2160", "45.12345,-9.5/38.6916,-9.2160"},
        {-33.8688f, 151.2093f, true, "-33.85", "151.2", "-33.8688,151.2093/-33.85,151.2"},
        // A real position on the equator and the prime meridian is still an origin.
        {0.0f, 0.0f, true, "41.89", "12.49", "0,0/41.89,12.49"},
        // No position: the origin is left empty ("from where I am"), never 0,0.
        {0.0f, 0.0f, false, "41.89", "12.49", "/41.89,12.49"},
        {38.7f, -9.14f, false, "41.89", "12.49", "/41.89,12.49"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        links_.opened.clear();
        location_.Reset();
        // The position is set even when the service is disabled, so the 38.7,-9.14 row shows that
        // an unread position does not leak into the link.
        location_.enabledByUser = c.positioned;
        location_.position = {c.lat, c.lon};
        auto& maps = AddMaps();
        maps.lat = c.destLat;
        maps.lon = c.destLon;
        // The start sequence must run before OpenMap, or the positioned rows would have no origin.
        StepFrames(1);
        maps.OpenMap();  // no position needed
        ASSERT_EQ(links_.opened.size(), 1u);
        // The origin is formatted from floats (10.0f gives "10"), while the destination keeps its
        // text as written, including the last zero of "-9.2160".
        EXPECT_EQ(links_.opened[0], std::string("https://www.google.com/maps/dir/") + c.path);
    }
}

// Catalogue texts go into the link as path pieces: nothing in them can add a path, a query,
// a fragment or another host.
TEST_F(OpenMapsTest, DestinationTextsCannotChangeWhereTheLinkLeads) {
    auto& maps = AddMaps();
    maps.lat = "1/../../evil?x=1#frag";
    maps.lon = "2 @other.example,3";
    maps.directionsAddress = "https://maps.example.test/maps/dir/";
    StepFrames(1);
    maps.OpenMap();
    ASSERT_EQ(links_.opened.size(), 1u);
    // Slashes become %2F, so ".." never stands as a path segment, and the comma inside lon becomes
    // %2C, leaving the bare one as the separator. Letters are escaped too; digits and dots stay.
    EXPECT_EQ(
        links_.opened[0],
        "https://maps.example.test/maps/dir/0,0/"
        "1%2F..%2F..%2F%65%76%69%6C%3F%78%3D1%23%66%72%61%67,2%20%40%6F%74%68%65%72.%65%78%61%"
        "6D%70%6C%65%2C3");
}

TEST(OpenMapsText, DeviceCoordinatesInGeneralFormWithSevenDigits) {
    // Trailing zeros are dropped and small values never use an exponent. The float nearest
    // -179.99999 is about -179.999985, which rounds to -180 at seven digits.
    const std::pair<float, const char*> cases[] = {
        {45.0f, "45"},         {45.12345f, "45.12345"},     {-9.5f, "-9.5"},
        {0.0f, "0"},           {38.691612f, "38.69161"},    {-179.99999f, "-180"},
        {0.00001f, "0.00001"}, {-0.0000251f, "-0.0000251"}, {123.4567f, "123.4567"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(OpenMaps::CoordinateText(value), text) << value;
    }
}

}  // namespace
}  // namespace wf
