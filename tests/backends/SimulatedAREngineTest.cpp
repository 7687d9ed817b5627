/*
 * Feeds recordings of JSON lines to SimulatedAREngine and checks the surfaces, points, targets,
 * light, camera pose and camera picture it reports as time moves on. A recording comes from text
 * put together with Line, from a file, or from the built-in one. Tests move the replay directly
 * with AdvanceTo, or attach it to an Engine and step that, which has an effect only after
 * SetupCamera. Targets also need SetDetectionImages to name their pictures. Further tests cover
 * refused lines, the round trip of frames through JSON, and the drawn room.
 */
#include "backends/SimulatedAREngine.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Rotation.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A bare member without outer braces, to be passed to Line as its rest. It is a floor 2 by 2 in
// size at height -1.2, reaching from z = 0 forward to z = 2, and it gives no normals.
const std::string kSurface =
    R"("surface":{"id":1,"type":1,"vertices":[[-1,-1.2,0],[1,-1.2,0],[1,-1.2,2],[-1,-1.2,2]],"triangles":[0,2,1,0,3,2]})";

// Builds one recording line, newline included. The comma is added only when there is something
// after the time, so Line(1) gives {"time":1} and stays valid JSON.
std::string Line(double time, const std::string& rest = "") {
    std::ostringstream s;
    s << "{\"time\":" << time << (rest.empty() ? "" : ",") << rest << "}\n";
    return s.str();
}

TEST(SimulatedAREngineTest, TheSampleRecordingLoadsAndReplays) {
    SimulatedAREngine ar;
    const auto errors =
        ar.LoadRecordingFile(std::string(WF_SOURCE_DIR) + "/content/AR/sample.jsonl");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_GT(ar.FrameCount(), 5u);
    // Zero means that no surface is active: the recording starts before its floor is found.
    EXPECT_EQ(ar.GetActiveSurface(), 0);
    EXPECT_TRUE(ar.GetCapabilities().IsSurfaceEstimationHorizontalAndVertical());
    ar.AdvanceTo(1.0);
    EXPECT_EQ(ar.GetActiveSurface(), 1);
    const XRSurface floor = ar.GetSurface(1);
    ASSERT_TRUE(floor.mesh);
    EXPECT_GE(floor.mesh->VertexCount(), 3u);
    EXPECT_FLOAT_EQ(floor.mesh->Vertices()[0].y, -1.2f);
}

TEST(SimulatedAREngineTest, BadLinesAreRefusedByLineNumberAndReplayKeepsTheLastGoodState) {
    // says is a fragment that the error must contain, so the rest of the wording may change
    // without breaking a case.
    struct Case {
        const char* name;
        std::string line;
        const char* says;
    };
    // The cases rely on the good line at 0.5 that goes before them: time 0.1 is refused for being
    // earlier than it. Index 3 is the first one out of range for three vertices, whose indices are
    // 0 to 2, and 1e400 is beyond what a double can hold.
    const Case cases[] = {
        {"not json", "{\"time\":", "not JSON"},
        {"not an object", "[1,2]", "not a JSON object"},
        {"no time", "{}", "lacks \"time\""},
        {"unknown member", "{\"time\":1,\"surfce\":null}", "unknown member \"surfce\""},
        {"time going back", "{\"time\":0.1}", "earlier than the line before"},
        {"index out of range",
         R"({"time":1,"surface":{"id":2,"type":1,"vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[0,1,3]}})",
         "out of range for 3 vertices"},
        {"two vertices",
         R"({"time":1,"surface":{"id":2,"type":1,"vertices":[[0,0,0],[1,0,0]],"triangles":[]}})",
         "fewer than three vertices"},
        {"unknown type",
         R"({"time":1,"surface":{"id":2,"type":5,"vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[]}})",
         "unknown value 5"},
        {"huge number", R"({"time":1,"light":{"exposure":1e400,"kelvin":5000}})", "not"},
        {"zero rotation", R"({"time":1,"camera":{"position":[0,0,0],"rotation":[0,0,0,0]}})",
         "length is zero"},
        {"unknown capability", R"({"time":1,"capabilities":{"surfaceEstimation":4}})",
         "unknown value 4"},
        {"normals count",
         R"({"time":1,"surface":{"id":2,"type":1,"vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[],"normals":[[0,1,0]]}})",
         "number of normals"},
        {"surface id zero",
         R"({"time":1,"surface":{"id":0,"type":1,"vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[]}})",
         "means no surface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedAREngine ar;
        const std::string text =
            Line(0.5, kSurface + R"(,"light":{"exposure":0.3,"kelvin":5000})") + "\n" + c.line +
            "\n" + Line(2.0, R"("light":{"exposure":0.1,"kelvin":4000})");
        const auto errors = ar.LoadRecording(text, "walk.jsonl");
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(errors[0].rfind("walk.jsonl line 3: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // The good lines on both sides of the bad one are kept.
        EXPECT_EQ(ar.FrameCount(), 2u);
        ar.AdvanceTo(1.5);  // the bad line's time has passed: the good state holds
        EXPECT_EQ(ar.GetActiveSurface(), 1);
        EXPECT_FLOAT_EQ(ar.GetLightEstimate().exposure, 0.3f);
        ar.AdvanceTo(2.0);
        EXPECT_FLOAT_EQ(ar.GetLightEstimate().exposure, 0.1f);
    }
}

TEST(SimulatedAREngineTest, ErrorsGoToTheLogOnceAttached) {
    Engine engine;
    SimulatedAREngine ar;
    // Loaded before there is an engine to log to, so the error has to be held until Attach hands
    // it over.
    ar.LoadRecording("{\"time\":0}\nnope\n", "r.jsonl");
    ar.Attach(engine);
    const auto errors = engine.GetLog().Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("r.jsonl line 2: not JSON", 0), 0u) << errors[0];
    EXPECT_EQ(engine.FindService<XREngine>(), &ar);
    // A missing file and a folder are each one error naming them, not an empty recording.
    ar.LoadRecordingFile("/nonexistent/x.jsonl");
    // Now that the engine is attached, load errors reach its log directly: two more after the
    // first make three.
    ar.LoadRecordingFile(WF_SOURCE_DIR "/content/AR");
    const auto later = engine.GetLog().Messages(LogLevel::Error);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[1],
              "Cannot read the AR recording /nonexistent/x.jsonl: Could not find file "
              "\"/nonexistent/x.jsonl\"");
    EXPECT_EQ(later[2], "Cannot read the AR recording " WF_SOURCE_DIR
                        "/content/AR: \"" WF_SOURCE_DIR "/content/AR\" is a folder, not a file");
}

TEST(SimulatedAREngineTest, SurfacesPersistUntilLostAndPerFramePartsDoNot) {
    SimulatedAREngine ar;
    // Four frames, one change at a time: everything given, then nothing but a time, then a null
    // surface, then the surface declared lost. Leaving the surface out keeps it active, null makes
    // none active but keeps it known, and only lostSurfaces removes it.
    const std::string text =
        Line(
            0,
            kSurface +
                R"(,"points":[{"id":1,"position":[0,0,1]}],"targets":[{"id":1,"name":"P","position":[0,0,1],"width":0.2,"height":0.1,"trackingState":1}])") +
        Line(1) + Line(2, R"("surface":null)") + Line(3, R"("lostSurfaces":[1])");
    ASSERT_TRUE(ar.LoadRecording(text, "r").empty());
    // Without this the target P would not be reported at all, and the later check that it vanishes
    // would prove nothing.
    ar.SetDetectionImages({{"P", XRDetectionImage{}}});
    // No AdvanceTo has been made yet: the frame at time 0 is in force as soon as the recording is
    // loaded.
    EXPECT_EQ(ar.GetWorldPoints().size(), 1u);
    // The recording gives no confidence for the point, and it is then read as full.
    EXPECT_FLOAT_EQ(ar.GetWorldPoints()[0].confidence, 1.0f);
    EXPECT_EQ(ar.GetDetectedTargets().size(), 1u);
    const MeshPtr mesh = ar.GetSurface(1).mesh;
    EXPECT_EQ(mesh->Normals()[0], glm::vec3(0, 1, 0));  // the surface's up
    ar.AdvanceTo(1);
    EXPECT_EQ(ar.GetActiveSurface(), 1);
    EXPECT_TRUE(ar.GetWorldPoints().empty());
    EXPECT_TRUE(ar.GetDetectedTargets().empty());
    ar.AdvanceTo(2);
    EXPECT_EQ(ar.GetActiveSurface(), 0);
    EXPECT_EQ(ar.GetSurface(1).mesh, mesh);  // still known, the same mesh object
    ar.AdvanceTo(3);
    EXPECT_EQ(ar.GetSurface(1), XRSurface::NO_SURFACE);
    ar.AdvanceTo(1);  // time only moves on
    // The step back to 1 applied nothing again, so the count stays at the four frames of the
    // recording.
    EXPECT_EQ(ar.FramesApplied(), 4u);
}

TEST(SimulatedAREngineTest, TargetsOnlyForPicturesAskedFor) {
    SimulatedAREngine ar;
    ar.LoadRecording(
        Line(
            0,
            R"("targets":[{"id":1,"name":"P","position":[0,0,1],"width":0.2,"height":0.1,"trackingState":1}])"),
        "r");
    EXPECT_TRUE(ar.GetDetectedTargets().empty());
    // The names asked for act on the frame already applied, with no need to advance: Q matches
    // nothing, P matches the target.
    ar.SetDetectionImages({{"Q", XRDetectionImage{}}});
    EXPECT_TRUE(ar.GetDetectedTargets().empty());
    ar.SetDetectionImages({{"P", XRDetectionImage{}}});
    EXPECT_EQ(ar.GetDetectedTargets().size(), 1u);
}

TEST(SimulatedAREngineTest, CameraSetUpPlacesAndScalesWhatIsReported) {
    Engine engine;
    SceneObject& camObject = engine.SceneRoot().AddChild("Cam");
    auto& camera = camObject.AddComponent<Camera>();
    // Differs from the device's 63 so that the check after SetupCamera shows the value was
    // replaced.
    camera.fieldOfView = 40;
    SimulatedAREngine ar;
    ar.deviceFieldOfView = 63;
    ar.LoadRecording(Line(0, kSurface + R"(,"points":[{"id":1,"position":[0,0,1]}])") +
                         Line(1, R"("camera":{"position":[0,0,1],"rotation":[0,0,0,1]})"),
                     "r");
    // A quarter turn about y takes the recording's +z to +x and its +x to -z.
    const glm::quat turn = EulerToQuat({0, 90, 0});
    ar.SetupCamera(&camera, {10, 1, 0}, turn, 2.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 63.0f);
    // Before tracking: the set-up pose.
    EXPECT_EQ(ar.GetCameraPose().position, glm::vec3(10, 1, 0));
    // Forward 1 m in the recording is 2 units along the turned origin's forward (+x).
    EXPECT_NEAR(glm::distance(ar.GetWorldPoints()[0].position, glm::vec3(12, 1, 0)), 0, 1e-5);
    const auto& v = ar.GetSurface(1).mesh->Vertices();
    // The first vertex (-1, -1.2, 0) doubles to (-2, -2.4, 0), turns to (0, -2.4, 2) and is moved
    // by the origin (10, 1, 0) to (10, -1.4, 2).
    EXPECT_NEAR(glm::distance(v[0], glm::vec3(10, 1 - 2.4f, 2)), 0, 1e-5);
    ar.AdvanceTo(1);
    EXPECT_NEAR(glm::distance(ar.GetCameraPose().position, glm::vec3(12, 1, 0)), 0, 1e-5);
    // The recorded rotation is the identity, so what remains is the set-up's own turn. The sign of
    // a quaternion does not matter, hence abs.
    EXPECT_NEAR(std::abs(glm::dot(ar.GetCameraPose().rotation, turn)), 1, 1e-6);
}

TEST(SimulatedAREngineTest, AttachedReplayFollowsGameTimeAndCanBeSwitchedOff) {
    // Declared outside the block below so that it outlives the engine it is attached to.
    SimulatedAREngine ar;
    ar.LoadBuiltIn();
    {
        Engine engine;
        ar.Attach(engine);
        engine.Step(5.0);  // replay waits for the AR camera
        EXPECT_EQ(ar.Elapsed(), 0.0);
        // A null camera is accepted: the session starts, with no field of view to set.
        ar.SetupCamera(nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0), 1);
        for (int i = 0; i < 15; ++i) {
            engine.Step(1.0 / 30);
        }
        // 15 steps of 1/30 s make 0.5 s; the 5 s stepped before the set-up are not counted. The 30
        // steps that follow bring it to 1.5 s.
        EXPECT_NEAR(ar.Elapsed(), 0.5, 1e-6);
        EXPECT_EQ(ar.GetActiveSurface(), 0);
        for (int i = 0; i < 30; ++i) {
            engine.Step(1.0 / 30);
        }
        EXPECT_EQ(ar.GetActiveSurface(), 1);  // the floor, found after a second
        ar.SetDisabled(true);
        EXPECT_TRUE(ar.IsDisabled());
    }
    // The engine went first; the AR engine is still usable on its own.
    ar.Advance(1.0);
    // 1.5 s from the 45 steps plus this one second. Advance called directly moves the replay even
    // though it is still disabled.
    EXPECT_NEAR(ar.Elapsed(), 2.5, 1e-6);
}

// Every new recording used to leave the old engine's frame system behind; attaching again
// keeps one system, and detaching takes it and the services away.
TEST(SimulatedAREngineTest, AttachingAndDetachingLeaveNoSystemBehind) {
    Engine engine;
    // The engine may have systems of its own, so the counts are compared with this one and not
    // with zero.
    const size_t before = engine.FrameSystemCount();
    for (int i = 0; i < 100; ++i) {
        SimulatedAREngine ar;
        ar.LoadBuiltIn();
        ar.Attach(engine);
        // The second Attach to the same engine must change nothing: the count below allows one
        // system more than before.
        ar.Attach(engine);
        EXPECT_EQ(engine.FrameSystemCount(), before + 1);
        EXPECT_EQ(engine.FindService<XREngine>(), &ar);
        ar.Detach(engine);
    }
    EXPECT_EQ(engine.FrameSystemCount(), before);
    EXPECT_EQ(engine.FindService<XREngine>(), nullptr);
    EXPECT_EQ(engine.FindService<CameraFeed>(), nullptr);
}

TEST(SimulatedAREngineTest, BuiltInRecordingTellsItsStory) {
    SimulatedAREngine ar;
    ar.LoadBuiltIn();
    // The picture has to be asked for by name, or the check at 7 s would find no target.
    ar.SetDetectionImages(
        {{std::string(SimulatedAREngine::kBuiltInPictureName), XRDetectionImage{}}});
    EXPECT_TRUE(ar.GetCapabilities().IsPositionTrackingRotationAndPosition());
    ar.AdvanceTo(1.0);
    const MeshPtr floor = ar.GetSurface(1).mesh;
    ASSERT_TRUE(floor);
    // The width is copied out now because the floor grows inside this same mesh object; read later
    // through the pointer, the old width would be gone.
    const float startWidth = floor->Bounds().max.x - floor->Bounds().min.x;
    EXPECT_FLOAT_EQ(floor->Bounds().min.y, -1.2f);
    const float startExposure = ar.GetLightEstimate().exposure;
    const float startKelvin = ar.GetLightEstimate().colorTemperature;
    EXPECT_FALSE(ar.GetWorldPoints().empty());
    ar.AdvanceTo(4.5);
    // By 4.5 s the wall has become the active surface, and at 7 s the floor is active again under
    // its old id 1.
    EXPECT_EQ(ar.GetSurface(ar.GetActiveSurface()).type, XRSurface::Type::VERTICAL_PLANE);
    EXPECT_TRUE(ar.GetDetectedTargets().empty());
    ar.AdvanceTo(7.0);
    EXPECT_EQ(ar.GetActiveSurface(), 1);
    EXPECT_GT(floor->Bounds().max.x - floor->Bounds().min.x, startWidth);  // grew in place
    EXPECT_LT(ar.GetLightEstimate().exposure, startExposure);
    // A lower colour temperature means warmer light, so the room gets both dimmer and warmer.
    EXPECT_LT(ar.GetLightEstimate().colorTemperature, startKelvin);
    ASSERT_EQ(ar.GetDetectedTargets().size(), 1u);
    EXPECT_EQ(ar.GetDetectedTargets()[0].name, "StoryPicture");
}

TEST(SimulatedAREngineTest, FramesRoundTripThroughTheirJsonLines) {
    // Every 23rd frame of the built-in recording covers each of its phases (no floor,
    // growing floor, wall, picture). Rotations are normalised when read, so they come
    // back within rounding; everything else exactly.
    const auto frames = SimulatedAREngine::BuiltInRecording();
    for (size_t i = 0; i < frames.size(); i += 23) {
        SCOPED_TRACE(i);
        const auto& f = frames[i];
        // Written to a line and parsed again, so both directions are tested together; an error
        // that ToJsonLine and ParseFrame shared would cancel out here.
        const auto back =
            SimulatedAREngine::ParseFrame(Json::parse(SimulatedAREngine::ToJsonLine(f)));
        EXPECT_EQ(back.time, f.time);
        EXPECT_EQ(back.capabilities, f.capabilities);
        ASSERT_TRUE(back.camera);
        EXPECT_EQ(back.camera->position, f.camera->position);
        EXPECT_NEAR(std::abs(glm::dot(back.camera->rotation, f.camera->rotation)), 1.0f, 1e-6f);
        // A surface left out and a null one replay differently, so the flag is compared as well as
        // the optional.
        EXPECT_EQ(back.hasSurface, f.hasSurface);
        ASSERT_EQ(back.surface.has_value(), f.surface.has_value());
        if (f.surface) {
            EXPECT_EQ(back.surface->id, f.surface->id);
            EXPECT_EQ(back.surface->type, f.surface->type);
            EXPECT_EQ(back.surface->vertices, f.surface->vertices);
            EXPECT_EQ(back.surface->triangles, f.surface->triangles);
            EXPECT_EQ(back.surface->normals, f.surface->normals);
            EXPECT_EQ(back.surface->uvs, f.surface->uvs);
        }
        // An ASSERT, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(back.points.size(), f.points.size());
        for (size_t k = 0; k < f.points.size(); ++k) {
            EXPECT_EQ(back.points[k].position, f.points[k].position);
        }
        EXPECT_EQ(back.light.has_value(), f.light.has_value());
        ASSERT_EQ(back.targets.size(), f.targets.size());
        for (size_t k = 0; k < f.targets.size(); ++k) {
            EXPECT_EQ(back.targets[k].name, f.targets[k].name);
            EXPECT_EQ(back.targets[k].position, f.targets[k].position);
            EXPECT_EQ(back.targets[k].trackingState, f.targets[k].trackingState);
        }
    }
}

// A rotation with a component near a float's range is still a rotation: its length is
// taken in double, where the float square would be infinite and the normal zero, so the
// frame written back reads again.
TEST(SimulatedAREngineTest, ARotationWithAHugeComponentIsNormalisedAndRoundTrips) {
    const auto frame = SimulatedAREngine::ParseFrame(Json::parse(
        R"({"time":0,"camera":{"position":[0,0,0],"rotation":[0.1736,0,0,1.8446744e20]}})"));
    ASSERT_TRUE(frame.camera);
    // The rotation is listed as x, y, z, w. The square of 1.8446744e20 is about 3.4e40, beyond the
    // float maximum of about 3.4e38; after normalising, x is negligible next to w.
    EXPECT_NEAR(frame.camera->rotation.w, 1.0f, 1e-6f);
    const auto back =
        SimulatedAREngine::ParseFrame(Json::parse(SimulatedAREngine::ToJsonLine(frame)));
    ASSERT_TRUE(back.camera);
    EXPECT_NEAR(std::abs(glm::dot(back.camera->rotation, frame.camera->rotation)), 1.0f, 1e-6f);
}

// The highest row of the middle column that still shows the floor (darker than the
// wall), with the wall so far away that the floor reaches the horizon.
int FloorEdgeRow(float pitch) {
    // The camera stands at the origin, 1.2 above the floor; a positive pitch looks down.
    const XRPose pose{{0.0f, 0.0f, 0.0f}, EulerToQuat({pitch, 0.0f, 0.0f})};
    const PicturePtr picture = SimulatedAREngine::DrawRoom(pose, 60.0f, 90, 160, -1.2f, 1e6f);
    // Stays -1 when no pixel of the column is dark enough to be floor.
    int edge = -1;
    // The loop does not stop at the first match, so edge ends as the last floor row. Row 0 is the
    // bottom of the picture, which makes that the floor's upper edge. Column 45 is the middle of
    // 90, and index 1 is the green channel.
    for (int y = 0; y < picture->height; ++y) {
        if (picture->Pixel(45, y)[1] < 185) {
            edge = y;
        }
    }
    return edge;
}

TEST(SimulatedAREngineTest, CameraPictureHorizonFollowsThePitch) {
    const int level = FloorEdgeRow(0.0f);
    // A level camera sees the horizon in the middle, floor below and nothing of it above.
    EXPECT_LT(level, 80);
    EXPECT_GT(level, 60);
    // Looking 20 degrees down raises the horizon by tan 20 / tan 30 of half the picture.
    const int down = FloorEdgeRow(20.0f);
    // 30 degrees is half the vertical field of 60. tan 20 / tan 30 is about 0.63, which over the
    // half height of 80 rows gives about 50 rows, with 8 allowed for rounding and the edge's
    // shading.
    EXPECT_NEAR(down - level, 0.63 * 80, 8);
    // Ten degrees up lowers the horizon by tan 10 / tan 30 of 80, about 24 rows, so more than 20
    // is asked for.
    EXPECT_LT(FloorEdgeRow(-10.0f), level - 20);
    // Looking straight up there is no floor at all; straight down, only floor.
    EXPECT_EQ(FloorEdgeRow(-80.0f), -1);
    // With 30 degrees to each side of the view's centre, a pitch of 80 sees from 50 to 110 degrees
    // below level, which is all floor up to the last row, 159.
    EXPECT_EQ(FloorEdgeRow(80.0f), 159);
}

TEST(SimulatedAREngineTest, CameraPictureHasTheSizeAskedAndIsDrawnOnlyWhenThePoseMoves) {
    SimulatedAREngine ar;
    ar.LoadRecording(Line(0, R"("camera":{"position":[0,0,0],"rotation":[0,0,0,1]})") +
                         Line(1, R"("camera":{"position":[0,0,0],"rotation":[0,0,0,1]})") +
                         Line(2, R"("camera":{"position":[0,0.5,0],"rotation":[0,0,0,1]})"),
                     "poses");
    EXPECT_EQ(ar.CurrentPicture(), nullptr);  // no camera picture before the session starts
    ar.SetupCamera(nullptr, {0, 0, 0}, {1, 0, 0, 0}, 1.0f);
    ar.cameraPictureWidth = 120;
    ar.cameraPictureHeight = 200;
    ar.AdvanceTo(0.0);
    const PicturePtr first = ar.CurrentPicture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 120);
    EXPECT_EQ(first->height, 200);
    EXPECT_EQ(first->format, PixelFormat::RGB24);
    // 72000 bytes: the rows follow one another without padding.
    EXPECT_EQ(first->bytes.size(), 120u * 200u * 3u);
    ar.AdvanceTo(1.0);  // the same pose again: the same picture
    // Compares the pointers: an unmoved pose must hand out the same picture object, not an equal
    // one drawn again.
    EXPECT_EQ(ar.CurrentPicture(), first);
    ar.AdvanceTo(2.0);
    const PicturePtr moved = ar.CurrentPicture();
    EXPECT_NE(moved, first);
    // A new object alone could hold the same image, so the bytes are compared too: the eye is now
    // 0.5 higher.
    EXPECT_NE(moved->bytes, first->bytes);
    // A pose given in scene units is taken back to the recording's: the set-up's
    // origin and scale do not change what the camera sees.
    SimulatedAREngine placed;
    placed.LoadRecording(Line(0, R"("camera":{"position":[0,0.5,0],"rotation":[0,0,0,1]})"),
                         "pose");
    placed.cameraPictureWidth = 120;
    placed.cameraPictureHeight = 200;
    // The recorded pose is the one moved was drawn from, but the set-up now shifts, turns and
    // scales it by 10.
    placed.SetupCamera(nullptr, {3, 1, -2}, EulerToQuat({0, 90, 0}), 10.0f);
    placed.AdvanceTo(0.0);
    // (Rounding may move a tile edge by a pixel here and there.)
    const auto& a = placed.CurrentPicture()->bytes;
    ASSERT_EQ(a.size(), moved->bytes.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != moved->bytes[i] ? 1 : 0;
    }
    // Fewer than 1 in 100 of the 72000 bytes may differ, so fewer than 720.
    EXPECT_LT(differing, a.size() / 100);
    // Pitched 30 degrees further down from the current pose, and in scene units, as GetCameraPose
    // gives it.
    const XRPose turned{placed.GetCameraPose().position,
                        placed.GetCameraPose().rotation * EulerToQuat({30, 0, 0})};
    EXPECT_NE(placed.PictureFrom(turned)->bytes, moved->bytes);
    // The pose has not moved here, yet the next picture has the new width: a change of size also
    // brings a new drawing.
    ar.cameraPictureWidth = 60;
    EXPECT_EQ(ar.CurrentPicture()->width, 60);
    ar.SetDisabled(true);
    EXPECT_EQ(ar.CurrentPicture(), nullptr);
}

TEST(SimulatedAREngineTest, AttachingProvidesTheCameraFeed) {
    SimulatedAREngine ar;
    Engine engine;
    ar.Attach(engine);
    // One Attach offers the same object under both service types, as XREngine and as CameraFeed.
    EXPECT_EQ(engine.FindService<CameraFeed>(), &ar);
}

}  // namespace
}  // namespace wf::test
