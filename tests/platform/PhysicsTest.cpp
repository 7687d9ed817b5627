/*
 * Casts rays through small scenes and checks which object is hit, at what distance and with which
 * normal. The fixture puts one flat square per object at a chosen height and layer, and most rays
 * fall straight down on it, so an expected distance is the start height minus the plane's height.
 * Later tests cover scaled and edited meshes, broken triangle lists, boxes, spheres and rays from
 * the camera. The layer test at the end needs no scene.
 */
#include "platform/Physics.h"

#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/Layers.h"
#include "platform/MeshCollider.h"
#include "platform/Primitives.h"
#include "platform/SphereCollider.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A flat square in the plane y = 0 with half side h, cut into two triangles along the diagonal x =
// z. Both are wound so that their normals point up.
MeshPtr Square(float h) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}});
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    return mesh;
}

class PhysicsTest : public SceneFixture {
  protected:
    SceneObject& Plane(const std::string& name, float y, int layer = Layers::kDefault) {
        SceneObject& o = MakeObject(name);
        o.SetWorldPosition({0, y, 0});
        o.SetLayer(layer);
        o.AddComponent<MeshCollider>().SetMesh(Square(1));
        return o;
    }
    // The ray starts at height 10 and misses the diagonal, since x = 0.2 and z = 0.3 differ, so it
    // meets the inside of one triangle and not the shared edge.
    std::optional<PhysicsHit> Down(float maxDistance = 100, LayerMask mask = Layers::kAll) {
        return Physics::Raycast(engine(), {{0.2f, 10, 0.3f}, {0, -1, 0}}, maxDistance, mask);
    }
};

TEST_F(PhysicsTest, NearestHitWinsWithinTheMaskAndLength) {
    SceneObject& low = Plane("Low", -2, Layers::kSurface);
    SceneObject& high = Plane("High", 1);
    auto hit = Down();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &high);
    // High lies at y = 1, so the distance is 10 - 1 = 9.
    EXPECT_FLOAT_EQ(hit->distance, 9.0f);
    EXPECT_NEAR(glm::distance(hit->point, glm::vec3(0.2f, 1, 0.3f)), 0, 1e-5);
    EXPECT_EQ(hit->normal, glm::vec3(0, 1, 0));  // faces the ray, whatever the winding

    hit = Down(100, Layers::Mask("Surface"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &low);
    // Low is 10 + 2 = 12 away and High 9 away, so lengths of 11.9 and 8.9 both end just short.
    EXPECT_FALSE(Down(11.9f, Layers::Mask("Surface")));
    EXPECT_FALSE(Down(8.9f));
}

TEST_F(PhysicsTest, SwitchedOffCollidersAndHiddenObjectsAreNotHit) {
    SceneObject& plane = Plane("Plane", 0);
    plane.GetComponent<MeshCollider>()->SetEnabled(false);
    EXPECT_FALSE(Down());
    plane.GetComponent<MeshCollider>()->SetEnabled(true);
    plane.Hide();
    EXPECT_FALSE(Down());
    plane.Show();
    EXPECT_TRUE(Down());
    // The default mask leaves out "Ignore Rays".
    plane.SetLayer(Layers::kIgnoreRays);
    // Calls Raycast without a mask, because Down would pass kAll in place of the default.
    EXPECT_FALSE(Physics::Raycast(engine(), {{0, 10, 0}, {0, -1, 0}}, 100));
}

TEST_F(PhysicsTest, ScaledTurnedObjectsAndChangedMeshes) {
    SceneObject& plane = Plane("Plane", 0);
    plane.SetLocalScale({3, 1, 3});
    plane.SetLocalEuler({0, 45, 0});
    // (2, 0, 0) is outside the unit square but inside the scaled, turned one.
    auto hit = Physics::Raycast(engine(), {{2, 5, 0}, {0, -1, 0}}, 100);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->distance, 5.0f);
    // Growing the shared mesh in place is seen at the next ray (bounds follow).
    auto mesh = plane.GetComponent<MeshCollider>()->GetMesh();
    // The half side 3 turned by 45 degrees reaches about 4.24 along x, so x = 20 misses. This ray
    // also comes before the edit, so the next one would show bounds left over from the smaller
    // mesh.
    EXPECT_FALSE(Physics::Raycast(engine(), {{20, 5, 0}, {0, -1, 0}}, 100));
    // Half side 10 times scale 3 gives 30, and the turned corner reaches about 42.4 along x, which
    // covers 20.
    mesh->SetVertices({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}});
    EXPECT_TRUE(Physics::Raycast(engine(), {{20, 5, 0}, {0, -1, 0}}, 100));
}

TEST_F(PhysicsTest, BrokenMeshesAreSkippedNotRead) {
    SceneObject& o = MakeObject("Broken");
    auto mesh = Square(1);
    mesh->SetTriangles(
        {0, 2, 1, 0, 3, 7, -1, 0, 1, 0, 1});  // out of range, negative, a partial triple
    o.AddComponent<MeshCollider>().SetMesh(mesh);
    // The first triangle, 0 2 1, is valid and covers the half where x is greater than z. It must
    // still be hit although the triples after it are bad.
    EXPECT_TRUE(Physics::Raycast(engine(), {{0.5f, 5, -0.2f}, {0, -1, 0}}, 100));
    // This point is in the other half, whose triangle names vertex 7 of a mesh with four.
    EXPECT_FALSE(Physics::Raycast(engine(), {{-0.5f, 5, 0.2f}, {0, -1, 0}}, 100));
    o.AddComponent<MeshCollider>();                                         // no mesh at all
    EXPECT_FALSE(Physics::Raycast(engine(), {{0, 5, 0}, {0, 0, 0}}, 100));  // no direction
}

TEST_F(PhysicsTest, BoxesAndSpheres) {
    SceneObject& box = MakeObject("Box");
    box.SetWorldPosition({0, 0, 5});
    box.AddComponent<BoxCollider>().size = {2, 2, 2};
    SceneObject& ball = MakeObject("Ball");
    ball.SetWorldPosition({0, 0, 10});
    ball.AddComponent<SphereCollider>().radius = 1;
    auto hit = Physics::Raycast(engine(), {{0, 0, 0}, {0, 0, 1}}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &box);
    // The size is the full edge length, so the box at z = 5 begins at 5 - 1 = 4.
    EXPECT_FLOAT_EQ(hit->distance, 4.0f);
    EXPECT_EQ(hit->normal, glm::vec3(0, 0, -1));
    box.Hide();
    hit = Physics::Raycast(engine(), {{0, 0, 0}, {0, 0, 1}}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ball);
    EXPECT_FLOAT_EQ(hit->distance, 9.0f);
    // A primitive comes with its collider.
    SceneObject& cube = root().AddChild(Primitives::CreateCube());
    cube.SetWorldPosition({0, 0, -3});
    EXPECT_TRUE(Physics::Raycast(engine(), {{0, 0, 0}, {0, 0, -1}}, 100));
}

TEST_F(PhysicsTest, RaysFromTheMainCamera) {
    // No camera exists yet, and that is an error rather than a miss.
    EXPECT_THROW(Physics::RaycastFromMainCamera(engine(), {0, 0}, 10), PlatformError);
    SceneObject& cam = MakeObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.SetLocalEuler({90, 0, 0});  // looking down
    Plane("Plane", -3);
    engine().Touches().screenSize = {720, 1280};
    // The point is the middle of the 720 by 1280 screen, so the ray follows the camera's forward
    // axis straight down to the plane 3 below.
    const auto hit = Physics::RaycastFromMainCamera(engine(), {360, 640}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-5);
}

TEST(LayersTest, NamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Surface"), Layers::kSurface);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::LayerToName(Layers::kSurface), "Surface");
    EXPECT_EQ(Layers::Mask("Surface"), 1u << Layers::kSurface);
    EXPECT_THROW(Layers::Mask("Nope"), PlatformError);
    // A layer number beyond the mask's bits gives an empty mask.
    EXPECT_EQ(Layers::MaskOf(40), 0u);
}

}  // namespace
}  // namespace wf::test
