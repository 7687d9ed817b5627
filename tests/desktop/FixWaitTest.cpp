#include "desktop/FixWait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/desktop/ScriptFixture.h"

namespace wf::host {
namespace {

// A real source as the runner sees one (neither simulated nor a track): it comes up, or
// fails, at a moment of the fake real clock after it is started.
class FakeRealSource : public LocationService {
  public:
    explicit FakeRealSource(const double& now) : now_(now) {}

    double upAt = -1;     // seconds after Start when it has a fix; negative: never
    double failsAt = -1;  // seconds after Start when it fails; negative: never
    bool startedAlready = false;
    int starts = 0;

    bool IsEnabledByUser() const override { return true; }
    void Start() override {
        if (starts++ == 0 && !startedAlready) {
            startedAt_ = now_;
        }
    }
    LocationStatus Status() const override {
        if (startedAlready) {
            return upAt >= 0 ? LocationStatus::Running : LocationStatus::Initializing;
        }
        if (starts == 0) {
            return LocationStatus::Stopped;
        }
        const double since = now_ - startedAt_;
        if (failsAt >= 0 && since >= failsAt) {
            return LocationStatus::Failed;
        }
        return upAt >= 0 && since >= upAt ? LocationStatus::Running : LocationStatus::Initializing;
    }
    LocationReading LastReading() const override {
        return Status() == LocationStatus::Running ? LocationReading{38.7075f, -9.1364f}
                                                   : LocationReading{};
    }

  private:
    const double& now_;
    double startedAt_ = 0;
};

using Fake = test::FakeWall;

TEST(WaitForFirstFix, EndsAtTheFixTheFailureTheLimitOrAStop) {
    const struct {
        const char* name;
        double upAt;
        double failsAt;
        bool startedAlready;
        int stopAfterLooks;  // 0: never
        FixWait::End end;
        double waited;  // fake seconds, to within one poll
    } cases[] = {
        {"comes up after 2.5 s", 2.5, -1, false, 0, FixWait::End::Fix, 2.5},
        {"has its fix already", 0, -1, true, 0, FixWait::End::Fix, 0},
        {"never comes up", -1, -1, false, 0, FixWait::End::TimedOut, 3},
        {"fails after 1 s", -1, 1, false, 0, FixWait::End::Failed, 1},
        {"stop asked for", 2.5, -1, false, 5, FixWait::End::Stopped, 4 * FixWait::kPollSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake wall;
        FakeRealSource source(wall.now);
        source.upAt = c.upAt;
        source.failsAt = c.failsAt;
        source.startedAlready = c.startedAlready;
        int looks = 0;
        const auto stop = [&] { return c.stopAfterLooks > 0 && ++looks >= c.stopAfterLooks; };
        const FixWait wait = WaitForFirstFix(source, 3.0, wall.Clock(), stop);
        EXPECT_EQ(wait.end, c.end);
        EXPECT_GE(wall.now, c.waited - 1e-9);
        EXPECT_LE(wall.now, c.waited + FixWait::kPollSeconds + 1e-9);
        EXPECT_LE(wall.now, 3.0 + 1e-9) << "never beyond the limit";
        EXPECT_EQ(source.starts, c.startedAlready ? 0 : 1) << "started only when stopped";
        if (c.end == FixWait::End::Fix) {
            EXPECT_FLOAT_EQ(wait.reading.latitude, 38.7075f);
        }
    }
}

using WaitFixTest = test::ScriptFixture;

// The source comes up after a second and a half of real time, which no number of frames
// would wait for; after the wait the start scene finds the fix at once.
TEST_F(WaitFixTest, TheStartSceneSeesTheFixTheWaitSaw) {
    Fake fake;
    wall_ = fake.Clock();
    FakeRealSource source(fake.now);
    source.upAt = 1.5;
    host_.GetEngine().GetServices().location = &source;
    const std::string out =
        Run("location wait-fix 10\nstart\nseconds 1\ncards Canvas/Stories/List\n");
    EXPECT_NE(out.find("-- location wait-fix: the location service has a fix at 38.7075, -9.1364"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"distance\":\"0.00 km\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Timed Out"), std::string::npos) << out;
    EXPECT_NEAR(fake.now, 1.5, FixWait::kPollSeconds + 1e-9);
}

// No fix in time, or a source that fails: a line says so and the script goes on, as the
// app itself does without a fix.
TEST_F(WaitFixTest, NoFixIsALineAndTheScriptGoesOn) {
    const struct {
        double failsAt;
        const char* line;
    } cases[] = {
        {-1,
         "-- location wait-fix: no fix from the location service within 2.5 s; the app goes on "
         "without one\n== after\n"},
        {0.5,
         "-- location wait-fix: the location service failed before a fix; the app goes on "
         "without one\n== after\n"},
    };
    for (const auto& c : cases) {
        Fake fake;
        wall_ = fake.Clock();
        FakeRealSource source(fake.now);
        source.failsAt = c.failsAt;
        host_.GetEngine().GetServices().location = &source;
        const size_t before = Output().size();
        const std::string out = Run("location wait-fix 2.5\necho after\n").substr(before);
        EXPECT_EQ(out, c.line);
        EXPECT_LE(fake.now, 2.5 + 1e-9);
    }
}

// The simulated service comes up on game time as the script sets it, and a track has its
// fix from its first point: neither waits.
TEST_F(WaitFixTest, SimulatedAndTrackSourcesDoNotWait) {
    Fake fake;
    wall_ = fake.Clock();
    const std::string track = temp_.File("walk.gpx");
    std::ofstream(track) << R"(<?xml version="1.0"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>
<trkpt lat="38.7075" lon="-9.1364"><time>2026-05-01T09:30:00Z</time></trkpt>
<trkpt lat="38.7080" lon="-9.1370"><time>2026-05-01T09:31:00Z</time></trkpt>
</trkseg></trk></gpx>
)";
    const std::string out =
        Run("location wait-fix\nlocation track " + track + "\nlocation wait-fix 120\n");
    EXPECT_EQ(out,
              "-- location wait-fix: the simulated location does not wait (it comes up on game "
              "time as the script sets it)\n"
              "-- location wait-fix: the track " +
                  track + " has a fix at 38.7075, -9.1364\n");
    EXPECT_EQ(fake.sleeps, 0);
}

}  // namespace
}  // namespace wf::host
