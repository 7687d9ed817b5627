#pragma once

#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/Picture.h"
#include "platform/Shader.h"

namespace wf {

// What a renderer draws with: a shader, a colour and, optionally, a base colour texture
// that the colour tints (read through the mesh's texture coordinates).
class Material {
  public:
    // A material of the shader with this name; an unknown name throws a PlatformError.
    static std::shared_ptr<Material> Make(std::string_view shaderName,
                                          glm::vec4 color = glm::vec4(1.0f));
    explicit Material(std::shared_ptr<const Shader> shader, glm::vec4 color = glm::vec4(1.0f));

    const Shader& GetShader() const { return *shader_; }
    glm::vec4 color{1.0f};
    PicturePtr texture;  // null without one

  private:
    std::shared_ptr<const Shader> shader_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace wf
