/*
 * Checks how the camera maps between screen pixels and scene points and how the main camera is
 * found, then how materials, mesh holders and meshes look up, share and derive their data. The
 * camera tests share a fixture with one screen size and one tagged camera, and each test poses
 * that camera before it asks for rays or points. The material and mesh tests need no engine and
 * build their objects directly.
 */
#include "platform/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Material.h"
#include "platform/MeshHolder.h"
#include "platform/Rotation.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

class CameraTest : public SceneFixture {
  protected:
    CameraTest() {
        // The pixels in the tests rest on this size: it makes {400, 300} the centre, y = 600 the
        // top edge and the aspect 4:3.
        engine().Touches().screenSize = {800, 600};
        object = &MakeObject("Main Camera");
        object->SetTag("MainCamera");
        camera = &object->AddComponent<Camera>();
    }
    SceneObject* object = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, RaysThroughScreenPoints) {
    object->SetWorldPosition({1, 2, 3});
    object->SetLocalEuler({0, 90, 0});  // facing +x
    const PhysicsRay centre = camera->ScreenPointToRay({400, 300});
    EXPECT_EQ(centre.origin, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::distance(centre.direction, glm::vec3(1, 0, 0)), 0, 1e-6);
    // The top edge is half the field of view up; the bottom-left origin puts y=0 at the bottom.
    const PhysicsRay top = camera->ScreenPointToRay({400, 600});
    // The ray's direction has unit length, so the arcsine of its y is its elevation. The yaw of 90
    // degrees leaves y alone, and 30 degrees up means a vertical field of view of 60.
    EXPECT_NEAR(glm::degrees(std::asin(top.direction.y)), 30.0f, 1e-3);
    const PhysicsRay bottom = camera->ScreenPointToRay({400, 0});
    EXPECT_LT(bottom.direction.y, 0.0f);
}

TEST_F(CameraTest, ScreenAndScenePointsRoundTrip) {
    object->SetWorldPosition({0, 1.5f, 0});
    object->SetLocalEuler({20, -30, 0});
    // The third component is a depth, not a pixel: the point is placed 2.5 from the camera and
    // must come back with the same z.
    const glm::vec3 world = camera->ScreenToWorldPoint({123, 456, 2.5f});
    const glm::vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 123, 1e-2);
    EXPECT_NEAR(back.y, 456, 1e-2);
    EXPECT_NEAR(back.z, 2.5f, 1e-5);
}

TEST_F(CameraTest, ADeviceProjectionDrivesRaysAndScreenPointsAlike) {
    object->SetWorldPosition({0, 1.5f, 0});
    object->SetLocalEuler({10, 40, 0});
    // The projection made from the field of view, given as the device's: the same rays.
    const PhysicsRay plain = camera->ScreenPointToRay({600, 100});
    camera->SetDeviceProjection(camera->ProjectionMatrix());
    const PhysicsRay same = camera->ScreenPointToRay({600, 100});
    EXPECT_NEAR(glm::distance(plain.direction, same.direction), 0, 1e-5);

    // An off-centre projection (a phone's camera is rarely centred): the centre pixel's ray
    // leans, and screen and scene points still round-trip through it.
    glm::mat4 offCentre = glm::perspectiveLH(glm::radians(50.0f), 800.0f / 600.0f, 0.1f, 100.0f);
    // glm indexes by column first, so this adds 0.2 * z to clip x. Since w is z here, the picture
    // shifts by 0.2 at each depth. The centre pixel then looks along x/z = -0.2 / 1.608, about
    // -0.12, which is well past the 0.05 asked for below.
    offCentre[2][0] = 0.2f;
    camera->SetDeviceProjection(offCentre);
    EXPECT_EQ(camera->ProjectionMatrix(), offCentre);
    EXPECT_GT(glm::distance(camera->ScreenPointToRay({400, 300}).direction,
                            Forward(object->WorldRotation())),
              0.05f);
    const glm::vec3 world = camera->ScreenToWorldPoint({123, 456, 2.5f});
    const glm::vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 123, 1e-2);
    EXPECT_NEAR(back.y, 456, 1e-2);
    EXPECT_NEAR(back.z, 2.5f, 1e-4);
}

TEST_F(CameraTest, MainCameraIsTheOneOnTheTaggedObject) {
    // A second camera without the tag shows that the lookup goes by tag and does not settle for
    // just some camera in the scene.
    MakeObject("Other").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine()), camera);
    object->SetTag("Untagged");
    // With no tagged object left, Main answers null while RequireMain throws, so callers of Main
    // must check its result.
    EXPECT_EQ(Camera::Main(engine()), nullptr);
    EXPECT_THROW(Camera::RequireMain(engine()), PlatformError);
}

TEST(MaterialTest, ShadersAreFoundByName) {
    const auto m = Material::Make("Particles/Alpha Blended Premultiply", {1, 0, 0, 1});
    EXPECT_EQ(m->GetShader().Name(), "Particles/Alpha Blended Premultiply");
    EXPECT_EQ(m->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Shader::Find("Lit"), Shader::Find("Lit"));
    // An unknown name is null from Find but an error from Material::Make, so a material is not
    // made without its shader.
    EXPECT_EQ(Shader::Find("Nope"), nullptr);
    EXPECT_THROW(Material::Make("Nope"), PlatformError);
}

TEST(MeshHolderTest, OwnMeshIsACopyMadeOnce) {
    MeshHolder holder;
    auto shared = std::make_shared<Mesh>();
    shared->SetVertices({{1, 2, 3}});
    holder.mesh = shared;
    const MeshPtr own = holder.OwnMesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Vertices(), shared->Vertices());
    // The copy takes the shared mesh's place in the holder. Later calls return that same copy, and
    // edits to it do not reach others who hold the shared mesh.
    EXPECT_EQ(holder.mesh, own);
    EXPECT_EQ(holder.OwnMesh(), own);
    holder.mesh = shared;  // the scene gives it another mesh: a new copy next time
    EXPECT_NE(holder.OwnMesh(), own);

    MeshHolder empty;
    // A holder with no mesh gets an empty one, not null.
    EXPECT_EQ(empty.OwnMesh()->VertexCount(), 0u);
}

TEST(MeshTest, BoundsFollowChanges) {
    Mesh mesh;
    EXPECT_TRUE(mesh.Bounds().empty);
    mesh.SetVertices({{1, 2, 3}, {-1, 5, 0}});
    // The bounds are taken per axis, so the corner need not be a vertex: -1 and 0 come from the
    // second vertex, 2 from the first.
    EXPECT_EQ(mesh.Bounds().min, glm::vec3(-1, 2, 0));
    EXPECT_EQ(mesh.Bounds().max, glm::vec3(1, 5, 3));
    // The change goes through the returned reference, after EditVertices has returned, and the
    // next read of the bounds must still include it.
    mesh.EditVertices().push_back({9, 9, 9});
    EXPECT_EQ(mesh.Bounds().max, glm::vec3(9, 9, 9));
    mesh.SetTriangles({0, 1, 2});
    EXPECT_TRUE(mesh.TrianglesInRange());
    // There are three vertices, so index 3 is one past the end. SetTriangles accepts it; only
    // TrianglesInRange tells.
    mesh.SetTriangles({0, 1, 3});
    EXPECT_FALSE(mesh.TrianglesInRange());
}

TEST(MeshTest, TextureCoordinatesFromXZFollowTheVerticesUntilSetOtherwise) {
    using UVs = std::vector<glm::vec2>;
    Mesh mesh;
    mesh.SetVertices({{1, 2, 3}, {4, 5, 6}});
    mesh.SetUVsFromXZ();
    // Each pair is the vertex's x and z, with y dropped: {1, 2, 3} gives {1, 3}.
    EXPECT_EQ(mesh.UVs(), (UVs{{1, 3}, {4, 6}}));
    const uint64_t version = mesh.Version();
    mesh.SetUVsFromXZ();  // already so: not a change
    EXPECT_EQ(mesh.Version(), version);
    auto& vertices = mesh.EditVertices();
    vertices[1] = {7, 8, 9};
    vertices.push_back({-1, 0, -2});
    EXPECT_EQ(mesh.UVs(), (UVs{{1, 3}, {7, 9}, {-1, -2}}));

    // A copy follows its own vertices.
    const MeshPtr copy = mesh.Clone();
    copy->EditVertices().pop_back();
    EXPECT_TRUE(copy->UVsFromXZ());
    EXPECT_EQ(copy->UVs(), (UVs{{1, 3}, {7, 9}}));
    EXPECT_EQ(mesh.UVs().size(), 3u);

    // Editing starts from the coordinates as they read and ends the mapping.
    mesh.EditUVs()[0] = {0.5f, 0.5f};
    // Vertex 2 moves, but its pair stays {-1, -2} because the mapping has ended.
    mesh.EditVertices()[2] = {10, 10, 10};
    EXPECT_FALSE(mesh.UVsFromXZ());
    EXPECT_EQ(mesh.UVs(), (UVs{{0.5f, 0.5f}, {7, 9}, {-1, -2}}));

    mesh.SetUVsFromXZ();
    mesh.SetUVs({{2, 2}});
    EXPECT_EQ(mesh.UVs(), (UVs{{2, 2}}));
    // The mapping is turned on again so that Clear has one to end; the vertex set afterwards gets
    // no coordinates.
    mesh.SetUVsFromXZ();
    mesh.Clear();
    mesh.SetVertices({{1, 1, 1}});
    EXPECT_FALSE(mesh.UVsFromXZ());
    EXPECT_TRUE(mesh.UVs().empty());
}

}  // namespace
}  // namespace wf::test
