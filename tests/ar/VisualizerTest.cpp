/*
 * Runs the scene frame by frame against the fixture's fake AR engine, xr, and checks what three
 * drawing components leave in it: a wireframe of the ground's working mesh, a marker for each
 * world point and a stored object for each offered surface. A test changes xr, steps one or more
 * frames so that the components can react, and then reads their state. Lines, points and markers
 * live in pools that keep their size when the input shrinks, so the tests look at the pool size
 * and at the number of enabled renderers separately.
 */
#include "ar/MeshVisualizer.h"
#include "ar/SurfaceVisualizer.h"
#include "ar/WorldPointsRenderer.h"
#include "ar/XRSurfaceController.h"
#include "platform/Layers.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

// Counts the entries whose renderer is enabled. The size of a pool can't tell how much is drawn,
// because surplus entries stay in it switched off.
template <typename Pool>
int SwitchedOn(const Pool& pool) {
    int on = 0;
    for (const auto& p : pool) {
        on += p.renderer->Enabled() ? 1 : 0;
    }
    return on;
}

class MeshVisualizerTest : public ARFixture {
  protected:
    // The ground is hidden while its components are added, so deformToSurface is already set when
    // the object is first shown.
    MeshVisualizerTest() {
        ground = &MakeObject("Ground");
        ground->SetShown(false);
        controller = &ground->AddComponent<XRSurfaceController>();
        controller->deformToSurface = true;
        visualizer = &ground->AddComponent<MeshVisualizer>();
        ground->Show();
    }
    SceneObject* ground = nullptr;
    XRSurfaceController* controller = nullptr;
    MeshVisualizer* visualizer = nullptr;
};

TEST_F(MeshVisualizerTest, DrawsNothingBeforeTheSurfaceIsReady) {
    StepFrames(3);
    EXPECT_EQ(visualizer->Visualization(), nullptr);
    EXPECT_TRUE(visualizer->Lines().empty());
}

TEST_F(MeshVisualizerTest, AQuadGivesFiveLinesAndFourPoints) {
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f, 0.5f));
    StepFrames(2);
    ASSERT_NE(visualizer->Visualization(), nullptr);
    EXPECT_EQ(visualizer->Visualization()->Name(), "MeshVisualization");
    EXPECT_EQ(visualizer->Visualization()->Parent(), ground);
    // Two triangles have six edges, but the diagonal (0,2) belongs to both and is drawn once,
    // which leaves five.
    ASSERT_EQ(visualizer->Lines().size(), 5u);
    ASSERT_EQ(visualizer->Points().size(), 4u);
    EXPECT_EQ(SwitchedOn(visualizer->Lines()), 5);
    // The set's order: (0,1) (0,2) (0,3) (1,2) (2,3), in the ground's local coordinates.
    const auto& v = controller->WorkingMesh()->Vertices();
    const auto& first = visualizer->Lines()[0];
    EXPECT_EQ(first.line->Name(), "Line");
    EXPECT_FALSE(first.renderer->useWorldSpace);
    EXPECT_EQ(first.renderer->positions, (std::vector<glm::vec3>{v[0], v[1]}));
    EXPECT_EQ(visualizer->Lines()[4].renderer->positions, (std::vector<glm::vec3>{v[2], v[3]}));
    EXPECT_EQ(first.renderer->material->GetShader().Name(), "Particles/Alpha Blended Premultiply");
    EXPECT_EQ(first.renderer->startColor, visualizer->meshColor);
    EXPECT_FLOAT_EQ(first.renderer->startWidth, 0.007f);
    EXPECT_EQ(visualizer->Points()[2].point->LocalPosition(), v[2]);
    EXPECT_EQ(visualizer->Points()[2].point->LocalScale(), glm::vec3(0.015f));

    // A triangle alone: the pool keeps its size, the surplus is switched off.
    auto& mesh = *xr.surfaces[1].mesh;
    // The triangles shrink before the vertices, so that at no moment does an index point at the
    // fourth vertex after it is gone.
    mesh.SetTriangles({0, 2, 1});
    mesh.SetVertices({mesh.Vertices()[0], mesh.Vertices()[1], mesh.Vertices()[2]});
    StepFrames(1);
    EXPECT_EQ(visualizer->Lines().size(), 5u);
    EXPECT_EQ(SwitchedOn(visualizer->Lines()), 3);
    EXPECT_EQ(SwitchedOn(visualizer->Points()), 3);
}

TEST_F(MeshVisualizerTest, BrokenTriangleIndicesAreSkipped) {
    StepFrames(1);
    auto mesh = Quad({0, -1, 0}, 0.5f);
    // Index 99 lies past the quad's four vertices. The whole second triangle must drop out, its
    // valid edge (0,3) included, which leaves the three edges of the first.
    mesh->SetTriangles({0, 2, 1, 0, 3, 99});
    xr.Offer(Surface(1, XRSurface::Type::HORIZONTAL_PLANE, mesh));
    StepFrames(2);
    EXPECT_EQ(SwitchedOn(visualizer->Lines()), 3);
}

TEST_F(MeshVisualizerTest, SwitchedOnLateStillDrawsAndSwitchedOffHidesTheWireframe) {
    visualizer->SetEnabled(false);
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f, 0.5f));
    StepFrames(1);  // the ground is ready while the visualiser is off
    visualizer->SetEnabled(true);
    // No surface is offered after the visualiser comes on, so the five lines must come from the
    // state the ground is already in.
    StepFrames(1);
    EXPECT_EQ(SwitchedOn(visualizer->Lines()), 5);
    visualizer->SetEnabled(false);
    // No frame is stepped after switching off, so the wireframe must be hidden within SetEnabled
    // itself.
    EXPECT_EQ(SwitchedOn(visualizer->Lines()), 0);
    EXPECT_EQ(SwitchedOn(visualizer->Points()), 0);
}

class WorldPointsTest : public ARFixture {};

TEST_F(WorldPointsTest, SurplusMarkersAreSwitchedOffAndComeBack) {
    auto& renderer = MakeObject("World Points").AddComponent<WorldPointsRenderer>();
    xr.points = {{1, {1, 0, 0}, 1}, {2, {0, 1, 0}, 1}, {3, {0, 0, 1}, 1}};
    StepFrames(1);
    ASSERT_EQ(renderer.Markers().size(), 3u);
    EXPECT_EQ(renderer.Markers()[2].point->WorldPosition(), glm::vec3(0, 0, 1));
    EXPECT_EQ(renderer.Markers()[2].point->Parent(), &root());
    EXPECT_EQ(renderer.Markers()[0].point->LocalScale(), glm::vec3(0.04267f));
    xr.points.resize(1);
    StepFrames(1);
    EXPECT_EQ(SwitchedOn(renderer.Markers()), 1);
    // Point 2 returns at another place, so a marker switched on again must take the new position
    // and not keep the one it had when it was dropped.
    xr.points = {{1, {1, 0, 0}, 1}, {2, {5, 5, 5}, 1}, {3, {0, 0, 1}, 1}};
    StepFrames(1);
    EXPECT_EQ(renderer.Markers().size(), 3u);
    EXPECT_EQ(SwitchedOn(renderer.Markers()), 3);
    EXPECT_EQ(renderer.Markers()[1].point->WorldPosition(), glm::vec3(5, 5, 5));
    // Switching the renderer off takes its markers (at the top of the scene) with it.
    renderer.SetEnabled(false);
    EXPECT_EQ(SwitchedOn(renderer.Markers()), 0);
}

class SurfaceVisualizerTest : public ARFixture {};

TEST_F(SurfaceVisualizerTest, StoresEachOfferedSurfaceOnceAndCountsThem) {
    SceneObject& o = MakeObject("Surfaces");
    o.SetWorldPosition({3, 4, 5});
    o.SetLayer(Layers::kIgnoreRays);
    o.SetShown(false);
    auto& vis = o.AddComponent<SurfaceVisualizer>();
    vis.horizontalSurfaceMaterial_ = Material::Make("Unlit/Transparent");
    vis.verticalSurfaceMaterial_ = Material::Make("Unlit/Color");
    auto& label = MakeObject("Status").AddComponent<TextLabel>();
    vis.statusText_ = label;
    o.Show();
    // Steps a frame after each offer, so that one surface is dealt with before the next arrives.
    // The id doubles as the height, which keeps the quads apart.
    const auto offer = [&](int64_t id, XRSurface::Type type) {
        xr.Offer(Surface(id, type, Quad({0, static_cast<float>(id), 0}, 1)));
        StepFrames(1);
    };
    offer(1, XRSurface::Type::HORIZONTAL_PLANE);
    offer(2, XRSurface::Type::VERTICAL_PLANE);
    // Surface 1 comes a second time and must not be stored again: six offers give five entries.
    offer(1, XRSurface::Type::HORIZONTAL_PLANE);
    offer(3, XRSurface::Type::VERTICAL_PLANE);
    offer(4, XRSurface::Type::HORIZONTAL_PLANE);
    offer(5, XRSurface::Type::UNSPECIFIED);
    // Surfaces 2 and 3 are the two vertical ones; the total of five also includes the unspecified
    // surface.
    EXPECT_EQ(label.text, "Surface 2 Vertical /5 Total");
    ASSERT_EQ(vis.Shown().size(), 5u);
    const auto& wall = vis.Shown().at(2);
    EXPECT_EQ(wall.filter->mesh, xr.surfaces[2].mesh);  // the engine's own mesh object
    EXPECT_EQ(wall.collider->GetMesh(), xr.surfaces[2].mesh);
    EXPECT_EQ(wall.renderer->material, vis.verticalSurfaceMaterial_);
    // A surface of unspecified type falls back to the horizontal material.
    EXPECT_EQ(vis.Shown().at(5).renderer->material, vis.horizontalSurfaceMaterial_);
    EXPECT_EQ(wall.holder->Parent(), &o);
    EXPECT_EQ(wall.holder->Layer(), o.Layer());
    // The parent stands at (3, 4, 5), so the holder has to cancel that offset to keep vertices
    // given in scene coordinates in place.
    EXPECT_EQ(wall.holder->WorldPosition(), glm::vec3(0));  // the mesh shows where it is
}

TEST_F(SurfaceVisualizerTest, WithoutLabelSaysSoAndStillShowsSurfaces) {
    auto& vis = MakeObject("Surfaces").AddComponent<SurfaceVisualizer>();
    xr.Offer(Floor(1, -1));
    StepFrames(1);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Status Text is null. No update will happen"));
    EXPECT_EQ(vis.Shown().size(), 1u);
    xr.active = 0;  // NO_SURFACE is never stored
    StepFrames(1);
    EXPECT_EQ(vis.Shown().size(), 1u);
}

}  // namespace
}  // namespace wf::test
