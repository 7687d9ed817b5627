/*
 * Runs the camera permission request, the screen's stay-awake setting and the link opener as
 * components in a simulated scene. A test puts a simulated service into a state, adds the
 * component or queues its call as input, and then reads the service's counters and the engine's
 * log. Services and log keep their state for the whole test, so loops over several cases reset
 * what they count.
 */
#include <gtest/gtest.h>

#include "app/AndroidCameraPermissions.h"
#include "app/NoScreenOff.h"
#include "app/OpenURL.h"
#include "platform/ScreenService.h"
#include "platform/WebLink.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using Perm = SimulatedPermissions;

class DeviceServicesTest : public test::SceneFixture {
  protected:
    size_t RequestLines() const {
        return engine_->GetLog().Count(LogLevel::Info, "Requesting Android Camera Permissions");
    }
};

TEST_F(DeviceServicesTest, CameraPermissionIsRequestedOnEachCreationWhileMissing) {
    const struct {
        Perm::State state;
        // Both numbers are for one creation. The checks multiply them by the creations so far,
        // since the counters run on between the two.
        int requestsPerCreation;
        int dialogsPerCreation;
    } cases[] = {
        {Perm::State::Granted, 0, 0},
        {Perm::State::Missing, 1, 1},
        // The component cannot tell a refusal from a missing permission; the system
        // shows no dialog then.
        {Perm::State::Refused, 1, 0},
    };
    for (const auto& c : cases) {
        permissions_ = SimulatedPermissions{};
        permissions_.SetState(kCameraPermission, c.state);
        log().Clear();
        // The second round shows that a new component asks again: for Missing the totals go from 1
        // request and 1 dialog to 2 and 2, for Refused from 1 and 0 to 2 and 0.
        for (int creation = 1; creation <= 2; ++creation) {
            // Created as soon as it is added to a live object, before any frame runs.
            MakeObject("Camera").AddComponent<AndroidCameraPermissions>();
            EXPECT_EQ(permissions_.RequestCount(kCameraPermission),
                      creation * c.requestsPerCreation)
                << Perm::StateName(c.state);
            EXPECT_EQ(RequestLines(), static_cast<size_t>(creation * c.requestsPerCreation));
            EXPECT_EQ(permissions_.DialogCount(kCameraPermission), creation * c.dialogsPerCreation);
            StepFrames(3);
            EXPECT_EQ(permissions_.RequestCount(kCameraPermission),
                      creation * c.requestsPerCreation)
                << "nothing more after creation";
        }
        EXPECT_EQ(log().Entries().size(), RequestLines()) << "no other lines";
        root().DestroyChildren();
        StepFrames(1);
    }
}

TEST_F(DeviceServicesTest, AGrantedDialogEndsTheRequests) {
    // Set before the first component is added. No frame runs in this test, so the dialog is
    // answered within AddComponent and the second component already finds the permission granted.
    permissions_.answer = Perm::Answer::Grant;
    MakeObject("Camera").AddComponent<AndroidCameraPermissions>();
    MakeObject("Camera2").AddComponent<AndroidCameraPermissions>();
    EXPECT_TRUE(permissions_.IsGranted(kCameraPermission));
    EXPECT_EQ(permissions_.RequestCount(kCameraPermission), 1);
    EXPECT_EQ(RequestLines(), 1u);
}

TEST_F(DeviceServicesTest, NoScreenOffKeepsTheScreenOnAlsoInLaterScenes) {
    engine().RegisterScene(0, "Start", [](Engine&, SceneObject& root) {
        root.AddChild("Device").AddComponent<NoScreenOff>();
    });
    engine().RegisterScene(1, "Story", [](Engine&, SceneObject& root) { root.AddChild("Empty"); });

    // Shows first that the simulated screen does go off one second past its timeout; without that,
    // the later check that it is on would prove nothing.
    screen_.PassIdle(SimulatedScreen::kDefaultTimeout + 1);
    EXPECT_FALSE(screen_.IsOn()) << "an ordinary screen sleeps when idle";
    screen_.UserActivity();

    engine().LoadScene(0);
    StepFrames(1);
    EXPECT_EQ(screen_.SleepTimeout(), ScreenService::kNeverSleep);
    // The second scene holds no NoScreenOff, so the setting has to outlast the component that made
    // it. A single timeout change at the end means that nothing set it back in between.
    engine().LoadScene(1);
    StepFrames(1);
    screen_.PassIdle(3600.0);
    EXPECT_TRUE(screen_.IsOn());
    EXPECT_EQ(screen_.SleepTimeout(), ScreenService::kNeverSleep);
    EXPECT_EQ(screen_.TimeoutChanges(), 1);
}

TEST_F(DeviceServicesTest, OpenLinkOpensWebLinksAndRefusesOthersWithAWarning) {
    auto& link = MakeObject("Link").AddComponent<OpenURL>();
    link.url = "https://example.com/story?id=1";
    engine().QueueInput([&] { link.OpenLink(); });
    StepFrames(1);
    EXPECT_EQ(links_.opened, std::vector<std::string>{"https://example.com/story?id=1"});

    // The last link has the same scheme as the accepted one but holds a line break, so the scheme
    // alone does not decide.
    for (const char* bad : {"file:///sdcard/secret.txt", "", "https://x.org\n--flag"}) {
        log().Clear();
        link.url = bad;
        engine().QueueInput([&] { link.OpenLink(); });
        StepFrames(1);
        const auto warnings = log().Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << bad;
        EXPECT_NE(warnings[0].find("\"" + LinkForLog(bad) + "\""), std::string::npos)
            << warnings[0];
        // A raw line break in the warning would let a link start a log line of its own.
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
    }
    EXPECT_EQ(links_.opened.size(), 1u);
}

}  // namespace
}  // namespace wf
