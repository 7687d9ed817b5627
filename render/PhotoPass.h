#pragma once

// The scene a photo leaves in the frame. A photo of the scene alone (taken while the
// interface drew nothing) is drawn in the engine's frame before the frame sink's own
// frame; when that frame shows the same scene, its backdrop and scene passes are skipped
// and the interface is laid over the photo's scene, instead of drawing the scene twice.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace wf {

class Camera;
class CameraFeed;
class Engine;
class SceneObject;

class PhotoPass {
  public:
    // What a frame's scene depends on besides the objects' own state, which does not
    // change within the engine's frame.
    struct Scene {
        const Engine* engine = nullptr;
        uint64_t frame = 0;
        glm::ivec2 size{0, 0};
        bool bare = false;
        bool transparentBackdrop = false;
        const CameraFeed* cameraFeed = nullptr;
        const Camera* camera = nullptr;
        const std::vector<const SceneObject*>* shown = nullptr;  // the scene list's objects
    };

    // Keeps the scene just drawn for a photo.
    void Keep(const Scene& scene);
    // Whether the frame holds the scene of a photo taken in this engine frame that shows
    // `scene`; forgets the kept one either way (it serves one frame).
    bool TakeIfSame(const Scene& scene);
    void Forget() { valid_ = false; }

  private:
    bool valid_ = false;
    Scene kept_;
    std::vector<const SceneObject*> shown_;
};

}  // namespace wf
