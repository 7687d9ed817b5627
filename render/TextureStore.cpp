// Pictures on the GPU: handles given out on the CPU, uploads (with mipmaps) on first use.

#include "render/TextureStore.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "platform/Picture.h"

namespace wf {

namespace {

// Fills `level` of the bound texture with `picture` (whole storage when `allocate`, in
// place otherwise).
void UploadPicture(const Picture& picture, bool allocate, GLint level = 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = GL_RGBA8;
    GLenum format = GL_RGBA;
    switch (picture.format) {
        case PixelFormat::RGBA32:
            break;
        case PixelFormat::RGB24:
            internal = GL_RGB8;
            format = GL_RGB;
            break;
        case PixelFormat::Gray8:
            // Luminance samples as grey and opaque without a swizzle, which WebGL lacks.
            internal = GL_LUMINANCE;
            format = GL_LUMINANCE;
            break;
    }
    if (allocate) {
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), picture.width,
                     picture.height, 0, format, GL_UNSIGNED_BYTE, picture.bytes.data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, picture.width, picture.height, format,
                        GL_UNSIGNED_BYTE, picture.bytes.data());
    }
}

// The next mipmap level of `picture`: half its size (rounded down, at least 1), each
// pixel the mean of the two by two it covers (an odd last row or column is counted twice).
Picture HalfSize(const Picture& picture) {
    Picture half;
    half.format = picture.format;
    half.width = std::max(1, picture.width / 2);
    half.height = std::max(1, picture.height / 2);
    const auto channels = static_cast<size_t>(BytesPerPixel(picture.format));
    half.bytes.resize(half.RowBytes() * static_cast<size_t>(half.height));
    for (int y = 0; y < half.height; ++y) {
        const uint8_t* row0 = picture.Pixel(0, std::min(2 * y, picture.height - 1));
        const uint8_t* row1 = picture.Pixel(0, std::min(2 * y + 1, picture.height - 1));
        uint8_t* out = half.Pixel(0, y);
        for (int x = 0; x < half.width; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, picture.width - 1)) * channels;
            const size_t x1 =
                static_cast<size_t>(std::min(2 * x + 1, picture.width - 1)) * channels;
            for (size_t c = 0; c < channels; ++c) {
                const int sum = row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
                out[static_cast<size_t>(x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

}  // namespace

TextureStore::~TextureStore() {
    pool_.ForEach([this](TextureHandle, GpuTexture& texture) {
        if (texture.id != 0) {
            released_.push_back(texture.id);
        }
    });
    for (const CameraCopy& copy : {lastCamera_, olderCamera_}) {
        if (copy.id != 0) {
            released_.push_back(copy.id);
        }
    }
    if (!released_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(released_.size()), released_.data());
    }
}

void TextureStore::KeepCameraCopy(const GpuTexture& replaced) {
    if (replaced.id == 0) {
        return;
    }
    if (olderCamera_.id != 0) {
        released_.push_back(olderCamera_.id);
    }
    olderCamera_ = lastCamera_;
    lastCamera_ = {replaced.id, replaced.width, replaced.height, replaced.format};
}

bool TextureStore::Drawable(const Picture* picture) {
    return picture != nullptr && !picture->Empty() &&
           picture->bytes.size() >= picture->RowBytes() * static_cast<size_t>(picture->height);
}

void TextureStore::Remove(TextureHandle handle) {
    if (GpuTexture* texture = pool_.Get(handle)) {
        if (texture->id != 0) {
            released_.push_back(texture->id);
        }
        if (texture->key != nullptr) {
            byPicture_.erase(texture->key);
        }
        pool_.Remove(handle);
    }
}

TextureHandle TextureStore::Acquire(const std::shared_ptr<const Picture>& picture) {
    if (!Drawable(picture.get())) {
        return {};
    }
    if (auto it = byPicture_.find(picture.get()); it != byPicture_.end()) {
        if (pool_.Get(it->second)->source.lock() == picture) {
            return it->second;
        }
        Remove(it->second);  // a new picture at the address of a freed one
    }
    GpuTexture texture;
    texture.source = picture;
    texture.key = picture.get();
    const TextureHandle handle = pool_.Add(std::move(texture));
    byPicture_[picture.get()] = handle;
    return handle;
}

TextureHandle TextureStore::AcquireCamera(const std::shared_ptr<const Picture>& picture) {
    if (!Drawable(picture.get())) {
        return {};
    }
    if (const GpuTexture* texture = pool_.Get(camera_);
        texture != nullptr && texture->source.lock() == picture) {
        return camera_;
    }
    if (GpuTexture* replaced = pool_.Get(camera_)) {
        KeepCameraCopy(*replaced);
        replaced->id = 0;
    }
    Remove(camera_);
    GpuTexture texture;
    texture.source = picture;
    // A camera picture is shown at about its own size or larger, where smaller levels give
    // nothing, and making them would cost every frame.
    texture.mipmaps = false;
    camera_ = pool_.Add(std::move(texture));
    return camera_;
}

unsigned TextureStore::Prepare(TextureHandle handle) {
    if (!released_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(released_.size()), released_.data());
        released_.clear();
    }
    GpuTexture* texture = pool_.Get(handle);
    if (texture == nullptr) {
        return 0;
    }
    if (texture->id == 0) {
        const std::shared_ptr<const Picture> picture = texture->source.lock();
        if (!picture) {
            return 0;
        }
        const bool camera = texture->key == nullptr;
        if (camera && olderCamera_.id != 0 && olderCamera_.width == picture->width &&
            olderCamera_.height == picture->height &&
            olderCamera_.format == static_cast<int>(picture->format)) {
            texture->id = olderCamera_.id;
            texture->width = picture->width;
            texture->height = picture->height;
            texture->format = static_cast<int>(picture->format);
            olderCamera_ = {};
            glBindTexture(GL_TEXTURE_2D, texture->id);
            UploadPicture(*picture, false);
        } else {
            Upload(*texture, *picture);
        }
    }
    return texture->id;
}

void TextureStore::Collect() {
    // The camera's copy stays until the next picture replaces it.
    pool_.ForEach([this](TextureHandle handle, GpuTexture& texture) {
        if (texture.key != nullptr && texture.source.expired()) {
            Remove(handle);
        }
    });
    if (!released_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(released_.size()), released_.data());
        released_.clear();
    }
}

void TextureStore::Upload(GpuTexture& texture, const Picture& picture) {
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    UploadPicture(picture, true);
    texture.width = picture.width;
    texture.height = picture.height;
    texture.format = static_cast<int>(picture.format);
    // The smaller levels are made here rather than by glGenerateMipmap: llvmpipe draws
    // those levels, and a texture it drew into makes every later draw that samples it
    // wait for the frame's drawing so far (measured: about 4 ms a frame in the story
    // scene, on the engine's thread).
    if (texture.mipmaps && (picture.width > 1 || picture.height > 1)) {
        Picture level = HalfSize(picture);
        for (GLint i = 1;; ++i) {
            UploadPicture(level, true, i);
            if (level.width == 1 && level.height == 1) {
                break;
            }
            level = HalfSize(level);
        }
    }
    const GLint minFilter = texture.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace wf
