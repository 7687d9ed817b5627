// The backdrop pass: the camera picture cut to the screen's proportions, or the gradient.

#include "render/BackdropPass.h"

#include "platform/Picture.h"
#include "render/QuadPainter.h"
#include "render/TextureStore.h"

namespace wf {

namespace {

constexpr glm::vec4 kBackdropTop{0.17f, 0.19f, 0.23f, 1.0f};
constexpr glm::vec4 kBackdropBottom{0.31f, 0.32f, 0.33f, 1.0f};

}  // namespace

BackdropPass::Plan BackdropPass::PlanFor(const std::shared_ptr<const Picture>& picture,
                                         glm::ivec2 size, TextureStore& textures) {
    Plan plan;
    plan.camera = textures.AcquireCamera(picture);
    if (!plan.camera.Valid()) {
        return plan;
    }
    // The camera picture covers the screen, cut to its proportions.
    const float screenAspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const float pictureAspect =
        static_cast<float>(picture->width) / static_cast<float>(picture->height);
    if (pictureAspect > screenAspect) {
        const float keep = screenAspect / pictureAspect;
        plan.uvMin.x = (1.0f - keep) * 0.5f;
        plan.uvMax.x = 1.0f - plan.uvMin.x;
    } else {
        const float keep = pictureAspect / screenAspect;
        plan.uvMin.y = (1.0f - keep) * 0.5f;
        plan.uvMax.y = 1.0f - plan.uvMin.y;
    }
    // A camera picture is opaque in any format (a browser's camera gives RGBA): drawn
    // without blending, which over the whole screen costs a software GL dearly.
    plan.opaque = true;
    return plan;
}

void BackdropPass::Draw(const Plan& plan, glm::ivec2 size, QuadPainter& painter,
                        TextureStore& textures) {
    const unsigned texture = plan.camera.Valid() ? textures.Prepare(plan.camera) : 0;
    if (texture == 0) {
        painter.DrawGradient(kBackdropTop, kBackdropBottom);
        painter.EndPass();
        return;
    }
    const UiBox screen{{0, 0}, glm::vec2(size)};
    QuadPainter::Quad quad;
    quad.box = screen;
    quad.clip = screen;
    quad.texture = texture;
    quad.uvMin = plan.uvMin;
    quad.uvMax = plan.uvMax;
    quad.opaqueTexture = plan.opaque;
    painter.Draw(quad);
    painter.EndPass();
}

}  // namespace wf
