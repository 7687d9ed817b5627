#pragma once

// The GPU copies of pictures: the interface's images (with their smaller levels) and the
// camera's picture (one at a time, without them). As with meshes, handing out a handle
// needs no GL; a picture is uploaded when a pass prepares its handle. A picture's copy is
// freed by Collect once nothing holds the picture; the camera's when the next picture
// replaces it; all of them with the store.

#include <memory>
#include <unordered_map>
#include <vector>

#include "render/GpuHandle.h"

namespace wf {

struct Picture;

class TextureStore {
  public:
    TextureStore() = default;
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // Whether a picture has the pixels it claims (a truncated one draws as plain colour).
    static bool Drawable(const Picture* picture);

    // The handle of an interface picture's copy; empty for one that cannot be drawn. No GL.
    TextureHandle Acquire(const std::shared_ptr<const Picture>& picture);
    // The handle of the camera picture's copy. A new picture comes most frames the phone
    // moves, and goes into a texture other than the last two: filling the one the frame
    // before drew from would wait for its drawing (10 to 15 ms on llvmpipe). The one
    // before that is filled in place when the picture's size and format are the same
    // (making a texture every frame cost a browser's GPU process dearly); any other is
    // deleted once it is replaced. No GL.
    TextureHandle AcquireCamera(const std::shared_ptr<const Picture>& picture);
    // The GL texture to draw with, uploaded on first use; 0 for an empty or stale handle.
    unsigned Prepare(TextureHandle handle);
    // Frees the copies of pictures that nothing holds, and replaced camera pictures.
    void Collect();
    size_t Size() const { return pool_.Size(); }

  private:
    struct GpuTexture {
        std::weak_ptr<const Picture> source;
        const Picture* key = nullptr;  // its entry in byPicture_; null for the camera's
        bool mipmaps = true;
        unsigned id = 0;
        int width = 0, height = 0, format = -1;  // of the picture uploaded
    };
    // A camera picture's texture kept after it was replaced, to be filled again.
    struct CameraCopy {
        unsigned id = 0;
        int width = 0, height = 0;
        int format = -1;
    };
    void Remove(TextureHandle handle);
    static void Upload(GpuTexture& texture, const Picture& picture);
    // Puts the camera's texture of the picture just replaced aside; the oldest one kept
    // goes.
    void KeepCameraCopy(const GpuTexture& replaced);

    GpuHandlePool<TextureTag, GpuTexture> pool_;
    std::unordered_map<const Picture*, TextureHandle> byPicture_;
    TextureHandle camera_;
    // The texture the frame before drew the camera picture from, and the one before it
    // (the next to be filled).
    CameraCopy lastCamera_, olderCamera_;
    // GL names of textures removed where no GL may be called, deleted at the next Prepare
    // or Collect.
    std::vector<unsigned> released_;
};

}  // namespace wf
