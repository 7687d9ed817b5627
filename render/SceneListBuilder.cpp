// The scene's draw list from the engine's objects: items, line ribbons, light, order.

#include "render/SceneListBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/AnimatedModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Rotation.h"
#include "platform/UiRect.h"
#include "render/MeshStore.h"
#include "render/TextureStore.h"

namespace wf {

namespace {

// Shares of the ambient colour and of the sun in a surface's colour: at the default
// intensities of 1 a surface facing the sun is at its full colour, and one facing away is
// still readable, not black.
constexpr float kAmbientShare = 0.35f;
constexpr float kSunShare = 0.65f;

// The colour of black-body light at a temperature in kelvin (a curve fit good from
// 1000 K to 40000 K), as the tint a light's colour temperature gives it.
glm::vec3 KelvinToRgb(float kelvin) {
    const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 40000.0) / 100.0;
    double r = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    double g = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                       : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    double b = t >= 66 ? 255 : (t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307);
    auto c = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 255.0) / 255.0); };
    return {c(r), c(g), c(b)};
}

SceneShading ShadingOf(const Material* material) {
    if (material == nullptr)
        return SceneShading::Lit;
    const std::string& name = material->GetShader().Name();
    if (name == "Unlit/Color")
        return SceneShading::Unlit;
    if (name == "Unlit/Transparent")
        return SceneShading::Transparent;
    if (name == "Particles/Alpha Blended Premultiply")
        return SceneShading::Premultiplied;
    if (name == "AR/Occlusion")
        return SceneShading::Occlusion;
    return SceneShading::Lit;
}

SceneObject* FindTagged(SceneObject& object, std::string_view tag) {
    if (!object.ShownSelf() || object.Destroyed()) {
        return nullptr;
    }
    if (object.Tag() == tag) {
        return &object;
    }
    for (const auto& child : object.Children()) {
        if (SceneObject* found = FindTagged(*child, tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

bool Blended(SceneShading shading) {
    return shading == SceneShading::Transparent || shading == SceneShading::Premultiplied;
}

void SceneDrawList::Clear() {
    camera = nullptr;
    items.clear();
    shadows.clear();
    shown.clear();
    lineVertices.clear();
}

bool SceneListBuilder::IsInterfaceRoot(const SceneObject& object) {
    return object.Parent() != nullptr && object.Parent()->Parent() == nullptr &&
           (object.Name() == "Canvas" || object.GetComponent<UiRect>() != nullptr);
}

Camera* SceneListBuilder::MainCamera(Engine& engine) {
    for (SceneObject* root : {&engine.PersistentRoot(), &engine.SceneRoot()}) {
        for (const auto& child : root->Children()) {
            if (IsInterfaceRoot(*child)) {
                continue;
            }
            if (SceneObject* found = FindTagged(*child, "MainCamera")) {
                return found->GetComponent<Camera>();
            }
        }
    }
    return nullptr;
}

void SceneListBuilder::Build(Engine& engine, MeshStore& meshes, TextureStore& textures,
                             SceneDrawList& list) {
    list.Clear();
    Camera* camera = MainCamera(engine);
    if (camera == nullptr || !camera->Owner().ShownInHierarchy()) {
        return;
    }
    list.camera = camera;
    SceneListBuilder builder(meshes, textures, list, camera->Owner().WorldPosition());
    for (SceneObject* root : {&engine.PersistentRoot(), &engine.SceneRoot()}) {
        for (const auto& child : root->Children()) {
            builder.Visit(*child, nullptr, -1);
        }
    }
    for (const SceneDrawItem& item : list.items) {
        list.shown.push_back(item.object);
    }
    if (list.items.empty()) {
        return;
    }
    list.viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    builder.AddLight(engine);
    builder.AddShadows();
    builder.Sort();
}

void SceneListBuilder::Visit(SceneObject& object, const AnimatedModel* model, int caster) {
    if (!object.ShownSelf() || object.Destroyed()) {
        return;
    }
    // The interface is drawn apart, over the scene.
    if (IsInterfaceRoot(object)) {
        return;
    }
    // A model's parts are its children: they are bent by it and shadowed as one.
    if (const auto* animated = object.GetComponent<AnimatedModel>(); animated != nullptr) {
        model = animated;
        caster = static_cast<int>(casters_.size());
        casters_.push_back({object.WorldPosition(), {}, {}, true});
    }
    AddMesh(object, model, caster);
    const auto* line = object.GetComponent<LineRenderer>();
    if (line != nullptr && line->Enabled() && line->positions.size() >= 2) {
        AddLine(object, *line);
    }
    for (const auto& child : object.Children()) {
        Visit(*child, model, caster);
    }
}

void SceneListBuilder::AddMesh(SceneObject& object, const AnimatedModel* model, int caster) {
    const auto* meshRenderer = object.GetComponent<MeshRenderer>();
    const auto* holder = object.GetComponent<MeshHolder>();
    if (meshRenderer == nullptr || !meshRenderer->Enabled() || holder == nullptr) {
        return;
    }
    const MeshHandle mesh = meshes_.Acquire(holder->mesh);
    if (!mesh.Valid()) {
        return;
    }
    SceneDrawItem item;
    item.shading = ShadingOf(meshRenderer->material.get());
    item.model = object.WorldMatrix();
    item.color = meshRenderer->material ? meshRenderer->material->color
                                        : glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
    if (meshRenderer->material && meshRenderer->material->texture) {
        item.texture = textures_.Acquire(meshRenderer->material->texture);
    }
    item.mesh = mesh;
    item.object = &object;
    item.distance = glm::length(object.WorldPosition() - cameraPos_);
    const AnimatedModel::Part* part = model != nullptr ? model->PartOf(*holder) : nullptr;
    if (part != nullptr) {
        if (model->BentByRenderer()) {
            // The part holds its mesh as modelled, in its node's space.
            item.model = item.model * model->InstanceMatrix(part->instance);
            item.joints = model->JointMatrices(part->instance);
            item.morphWeights = model->MorphWeights(part->instance);
        }
        item.castsShadow = item.shading != SceneShading::Occlusion;
    }
    if (item.castsShadow && caster >= 0) {
        // The part's box as modelled (its pose moves it little next to the shadow's size).
        Caster& c = casters_[static_cast<size_t>(caster)];
        const MeshBounds& bounds = holder->mesh->Bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) != 0 ? bounds.max.x : bounds.min.x,
                                  (corner & 2) != 0 ? bounds.max.y : bounds.min.y,
                                  (corner & 4) != 0 ? bounds.max.z : bounds.min.z);
            const glm::vec3 p(item.model * glm::vec4(local, 1.0f));
            c.min = c.empty ? p : glm::min(c.min, p);
            c.max = c.empty ? p : glm::max(c.max, p);
            c.empty = false;
        }
    }
    list_.items.push_back(item);
}

void SceneListBuilder::AddLine(SceneObject& object, const LineRenderer& line) {
    const glm::mat4 toWorld = line.useWorldSpace ? glm::mat4(1.0f) : object.WorldMatrix();
    std::vector<glm::vec3>& points = points_;
    points.clear();
    for (const auto& p : line.positions) {
        points.push_back(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
    }
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        total += glm::length(points[i] - points[i - 1]);
    }
    std::vector<float>& data = list_.lineVertices;
    SceneDrawItem item;
    item.shading = ShadingOf(line.material.get());
    item.color = line.material ? line.material->color : glm::vec4(1.0f);
    item.lineFirst = data.size() / SceneDrawList::kLineFloats;
    item.object = &object;
    float along = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const glm::vec3 a = points[i - 1];
        const glm::vec3 b = points[i];
        const float length = glm::length(b - a);
        if (length <= 0.0f || !std::isfinite(length)) {
            continue;
        }
        const float t0 = total > 0.0f ? along / total : 0.0f;
        along += length;
        const float t1 = total > 0.0f ? along / total : 1.0f;
        // A ribbon facing the camera, as wide as the renderer's width there.
        auto side = [&](const glm::vec3& p, float t) {
            glm::vec3 s = glm::cross(b - a, cameraPos_ - p);
            const float l = glm::length(s);
            s = l > 1e-9f ? s / l : glm::vec3(1.0f, 0.0f, 0.0f);
            return s * (glm::mix(line.startWidth, line.endWidth, t) * 0.5f);
        };
        const glm::vec3 sa = side(a, t0);
        const glm::vec3 sb = side(b, t1);
        const glm::vec4 ca = glm::mix(line.startColor, line.endColor, t0);
        const glm::vec4 cb = glm::mix(line.startColor, line.endColor, t1);
        const glm::vec3 quad[6] = {a - sa, a + sa, b + sb, a - sa, b + sb, b - sb};
        const glm::vec4 colors[6] = {ca, ca, cb, ca, cb, cb};
        for (int k = 0; k < 6; ++k) {
            data.insert(data.end(), {quad[k].x, quad[k].y, quad[k].z, colors[k].r, colors[k].g,
                                     colors[k].b, colors[k].a});
        }
    }
    item.lineCount = data.size() / SceneDrawList::kLineFloats - item.lineFirst;
    item.distance = glm::length(points.front() - cameraPos_);
    if (item.lineCount > 0) {
        list_.items.push_back(item);
    }
}

void SceneListBuilder::AddLight(Engine& engine) {
    // The sun: the first directional light that is on. It shines along its object's
    // forward axis, tinted by its colour temperature.
    list_.toLight = glm::vec3(0.0f, 1.0f, 0.0f);
    list_.lightColor = glm::vec3(0.0f);
    for (Light* light : engine.FindAll<Light>()) {
        if (light->type == Light::Type::Directional && light->IsActive()) {
            list_.toLight = -glm::normalize(Forward(light->Owner().WorldRotation()));
            list_.lightColor = glm::vec3(light->color) * KelvinToRgb(light->colorTemperature) *
                               std::max(light->intensity, 0.0f) * kSunShare;
            break;
        }
    }
    const LightingSettings& lighting = engine.Lighting();
    list_.ambient = glm::vec3(lighting.ambientColor) * std::max(lighting.ambientIntensity, 0.0f) *
                    kAmbientShare;
}

void SceneListBuilder::AddShadows() {
    // Below this height of the sun (the sine of its elevation) its light is too low and
    // weak to cast a shadow worth drawing; the sky's light leaves a round one.
    constexpr float kSunUpSine = 0.05f;
    // A shadow cast longer than this many of its widths is cut there.
    constexpr float kMaxShadowStretch = 4.0f;
    const glm::vec2 flat(list_.toLight.x, list_.toLight.z);
    const bool sunUp =
        list_.toLight.y > kSunUpSine &&
        glm::max(list_.lightColor.r, glm::max(list_.lightColor.g, list_.lightColor.b)) > 0.0f;
    for (const Caster& c : casters_) {
        if (c.empty) {
            continue;
        }
        // The feet stand at the model's origin, on the ground the placement put it on.
        const float radius = 0.4f * glm::max(c.max.x - c.min.x, c.max.z - c.min.z);
        const float height = glm::max(c.max.y - c.origin.y, 0.0f);
        SceneShadow shadow;
        shadow.center = c.origin;
        shadow.length = shadow.width = radius;
        shadow.strength = kAmbientShadowStrength;
        if (sunUp) {
            shadow.strength = kSunShadowStrength;
            const float across = glm::length(flat);
            if (across > 1e-4f) {
                // Cast away from the sun, as long as the model's height over the tangent
                // of the sun's elevation.
                const glm::vec2 away = -flat / across;
                const float cast =
                    glm::min(height * across / list_.toLight.y, kMaxShadowStretch * radius);
                shadow.along = glm::vec3(away.x, 0.0f, away.y);
                shadow.center += shadow.along * (0.5f * cast);
                shadow.length = radius + 0.5f * cast;
            }
        }
        const bool finite = std::isfinite(shadow.center.x) && std::isfinite(shadow.center.y) &&
                            std::isfinite(shadow.center.z) && std::isfinite(shadow.length) &&
                            std::isfinite(shadow.width);
        if (finite && shadow.width > 0.0f) {
            list_.shadows.push_back(shadow);
        }
    }
}

void SceneListBuilder::Sort() {
    // Occluders first (depth only), then opaque things, then blended ones far to near.
    auto rank = [](SceneShading s) {
        return s == SceneShading::Occlusion ? 0 : (Blended(s) ? 2 : 1);
    };
    std::stable_sort(list_.items.begin(), list_.items.end(),
                     [&](const SceneDrawItem& a, const SceneDrawItem& b) {
                         if (rank(a.shading) != rank(b.shading))
                             return rank(a.shading) < rank(b.shading);
                         return rank(a.shading) == 2 && a.distance > b.distance;
                     });
}

}  // namespace wf
