#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Rotation.h"
#include "sun/SunlightController.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

void ExpectDirection(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

TEST(SunlightEuler, TurnsTheLightToShineFromTheSun) {
    const struct {
        double altitude;
        double azimuth;
        float northOffset;
        glm::vec3 euler;
    } cases[] = {
        // Sun in the east at 30 degrees, scene forward pointing north: the light shines
        // toward the west and down.
        {30.0, 90.0, 0.0f, {30, 270, 0}},
        // Device faced east at start and the sun is due east: along the negative forward
        // axis, toward the viewer who faces the sun.
        {10.0, 90.0, 90.0f, {10, 180, 0}},
        {45.0, 180.0, 0.0f, {45, 360, 0}},
        // Night: negative pitch, the light points up from below the horizon.
        {-20.0, 0.0, 0.0f, {-20, 180, 0}},
        // The yaw is left unfolded.
        {5.0, 10.0, 300.0f, {5, -110, 0}},
    };
    for (const auto& c : cases) {
        const glm::vec3 e = SunlightEuler({c.altitude, c.azimuth}, c.northOffset);
        EXPECT_FLOAT_EQ(e.x, c.euler.x);
        EXPECT_FLOAT_EQ(e.y, c.euler.y);
        EXPECT_EQ(e.z, 0.0f);
        // The shining direction is (sin yaw cos alt, -sin alt, cos yaw cos alt).
        const float a = glm::radians(e.x);
        const float y = glm::radians(e.y);
        ExpectDirection(Forward(EulerToQuat(e)),
                        {std::sin(y) * std::cos(a), -std::sin(a), std::cos(y) * std::cos(a)});
    }
    const float a = glm::radians(30.0f);
    ExpectDirection(Forward(EulerToQuat(SunlightEuler({30.0, 90.0}, 0.0f))),
                    {-std::cos(a), -std::sin(a), 0.0f});
    const float b = glm::radians(10.0f);
    ExpectDirection(Forward(EulerToQuat(SunlightEuler({10.0, 90.0}, 90.0f))),
                    {0.0f, -std::sin(b), -std::cos(b)});
}

class SunlightControllerTest : public test::SceneFixture {
  protected:
    static constexpr glm::vec3 kSceneRotation{50.0f, -30.0f, 0.0f};

    SunlightControllerTest() {
        SetClock("2020-06-21T06:00:00Z");
        location_.position = {38.7f, -9.1f};
    }

    void SetClock(const std::string& text) {
        LocalDateTime when;
        ASSERT_TRUE(ParseIsoDateTime(text, when));
        clock_.Set(when);
    }

    // The light as the story scene has it, with its starting rotation.
    SunlightController& AddLight() {
        light_ = &MakeObject("Directional Light");
        light_->SetLocalEuler(kSceneRotation);
        return light_->AddComponent<SunlightController>();
    }

    bool Untouched() const {
        return SameRotation(light_->WorldRotation(), EulerToQuat(kSceneRotation));
    }

    // Game times of the frames in which the light turned, over `seconds`.
    std::vector<double> TurnTimes(double seconds) {
        std::vector<double> times;
        glm::quat last = light_->WorldRotation();
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            // Any write shows: between passes the rotation stays bit for bit the same.
            if (light_->WorldRotation() != last) {
                times.push_back(engine().GetTime().time);
                last = light_->WorldRotation();
            }
        }
        return times;
    }

    SceneObject* light_ = nullptr;
};

TEST_F(SunlightControllerTest, RunningAtOnceTurnsTheLightInTheFirstFrame) {
    compass_.heading = 0.0f;
    SunlightController& sun = AddLight();
    StepFrames(1);

    EXPECT_EQ(location_.StartCount(), 1);
    EXPECT_TRUE(compass_.Enabled());
    EXPECT_DOUBLE_EQ(sun.lat, static_cast<double>(38.7f));
    EXPECT_DOUBLE_EQ(sun.lon, static_cast<double>(-9.1f));
    // One frame of clock time (1/30 s) has passed since 06:00.
    EXPECT_NEAR(sun.sunAltitude, 7.448, 0.002);
    EXPECT_NEAR(sun.sunAzimuth, 65.844, 0.002);
    EXPECT_EQ(sun.initialNorthOffset, 0.0f);

    const glm::vec3 expected{static_cast<float>(sun.sunAltitude),
                             static_cast<float>(sun.sunAzimuth + 180.0), 0.0f};
    EXPECT_TRUE(SameRotation(light_->WorldRotation(), EulerToQuat(expected)));
    // Shining down, and away from the sun in the east-north-east.
    const glm::vec3 forward = Forward(light_->WorldRotation());
    EXPECT_LT(forward.y, 0.0f);
    EXPECT_LT(forward.x, 0.0f);
    EXPECT_LT(forward.z, 0.0f);
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(SunlightControllerTest, TurnsAgainEveryRefreshInterval) {
    for (const int interval : {60, 5}) {
        SCOPED_TRACE(interval);
        log().Clear();
        AddLight().shadowRefreshSeconds = interval;
        const double start = engine().GetTime().time + kFrame;
        const std::vector<double> times = TurnTimes(3.5 * interval);
        ASSERT_EQ(times.size(), 4u);
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i] - start, static_cast<double>(i) * interval, 1.5 * kFrame);
        }
        light_->Destroy();
        StepFrames(1);
    }
}

TEST_F(SunlightControllerTest, TheHeadingAtStartSetsTheSceneNorthOnce) {
    compass_.heading = 90.0f;
    SunlightController& sun = AddLight();
    StepFrames(1);
    EXPECT_EQ(sun.initialNorthOffset, 90.0f);
    EXPECT_TRUE(
        SameRotation(light_->WorldRotation(),
                     EulerToQuat({static_cast<float>(sun.sunAltitude),
                                  static_cast<float>(sun.sunAzimuth - 90.0 + 180.0), 0.0f})));

    // Turning the phone later does not move the scene's north.
    compass_.heading = 200.0f;
    StepSeconds(61);
    EXPECT_EQ(sun.initialNorthOffset, 90.0f);
    EXPECT_TRUE(
        SameRotation(light_->WorldRotation(),
                     EulerToQuat({static_cast<float>(sun.sunAltitude),
                                  static_cast<float>(sun.sunAzimuth - 90.0 + 180.0), 0.0f})));
}

TEST_F(SunlightControllerTest, ReadsThePositionAfreshOnEveryPass) {
    SunlightController& sun = AddLight();
    StepFrames(1);
    const double lisbonAzimuth = sun.sunAzimuth;

    // The traveller flies to Tokyo, where it is the afternoon.
    location_.position = {35.68f, 139.69f};
    StepSeconds(30);
    EXPECT_DOUBLE_EQ(sun.lat, static_cast<double>(38.7f)) << "no pass before the interval";
    StepSeconds(31);
    EXPECT_DOUBLE_EQ(sun.lat, static_cast<double>(35.68f));
    EXPECT_DOUBLE_EQ(sun.lon, static_cast<double>(139.69f));
    EXPECT_GT(sun.sunAzimuth, 180.0);
    EXPECT_NE(sun.sunAzimuth, lisbonAzimuth);
}

TEST_F(SunlightControllerTest, AtNightTheLightPointsUpFromBelowTheHorizon) {
    SetClock("2000-01-01T00:00:00Z");
    location_.position = {0.0f, 0.0f};
    SunlightController& sun = AddLight();
    StepFrames(1);
    EXPECT_NEAR(sun.sunAltitude, -66.916, 0.002);
    EXPECT_GT(Forward(light_->WorldRotation()).y, 0.9f);
    EXPECT_TRUE(light_->ShownSelf()) << "the light stays on";
}

TEST_F(SunlightControllerTest, LocationOffOnTheDeviceEndsSilently) {
    location_.enabledByUser = false;
    SunlightController& sun = AddLight();
    StepSeconds(70);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(log().Entries().empty());
    EXPECT_EQ(sun.lat, 0.0);
    EXPECT_EQ(engine().Sequences().WaitingCount(), 0u);
}

TEST_F(SunlightControllerTest, WaitsForTheServiceInOneSecondStepsUpToTen) {
    const struct {
        double startupDelay;
        LocationStatus outcome;
        const char* message;  // null: the light follows the sun
        double when;          // game seconds after the start frame
    } cases[] = {
        // Still Initializing after ten waits.
        {1000.0, LocationStatus::Running, "Location Service Initialization Timed Out", 10.0},
        // Comes up during the last wait: too late all the same.
        {9.5, LocationStatus::Running, "Location Service Initialization Timed Out", 10.0},
        // Comes up during the ninth wait: the light turns at its end.
        {8.5, LocationStatus::Running, nullptr, 9.0},
        {2.5, LocationStatus::Failed, "Unable to determine device location", 3.0},
        {0.0, LocationStatus::Stopped, "Unable to determine device location", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startupDelay);
        log().Clear();
        location_.Reset();
        location_.startupDelaySeconds = c.startupDelay;
        location_.outcome = c.outcome;
        AddLight();
        StepFrames(1);
        const double start = engine().GetTime().time;
        const std::vector<double> turns = TurnTimes(75.0);

        if (c.message == nullptr) {
            EXPECT_TRUE(log().Entries().empty());
            ASSERT_GE(turns.size(), 2u);
            EXPECT_NEAR(turns[0] - start, c.when, 1.5 * kFrame);
            EXPECT_NEAR(turns[1] - turns[0], 60.0, 1.5 * kFrame);
        } else {
            EXPECT_TRUE(turns.empty());
            EXPECT_TRUE(Untouched());
            ASSERT_EQ(log().Entries().size(), 1u);
            EXPECT_EQ(log().Entries()[0].level, LogLevel::Info);
            EXPECT_EQ(log().Entries()[0].message, c.message);
            EXPECT_NEAR(log().Entries()[0].time - start, c.when, 1.5 * kFrame);
        }
        light_->Destroy();
        StepFrames(1);
    }
}

TEST_F(SunlightControllerTest, HidingTheLightStopsTheUpdatesForGood) {
    AddLight();
    StepFrames(1);
    const glm::quat turned = light_->WorldRotation();
    light_->Hide();
    StepSeconds(130);
    EXPECT_TRUE(SameRotation(light_->WorldRotation(), turned));
    // Shown again, it has started already and does not begin anew.
    light_->Show();
    StepSeconds(130);
    EXPECT_TRUE(SameRotation(light_->WorldRotation(), turned));
    EXPECT_EQ(location_.StartCount(), 1);
}

TEST_F(SunlightControllerTest, AMissingCompassFailsTheStartWithAnError) {
    engine().GetServices().compass = nullptr;
    AddLight();
    StepSeconds(2);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace wf
