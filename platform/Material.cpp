/*
 * Builds materials around a shared shader, found by name or handed in.
 */
#include "platform/Material.h"

#include <string>

#include "platform/PlatformError.h"

namespace wf {

Material::Material(std::shared_ptr<const Shader> shader, glm::vec4 c)
    : color(c), shader_(std::move(shader)) {
    // GetShader dereferences the pointer unchecked, so null is refused here.
    if (!shader_) {
        throw PlatformError("A material needs a shader");
    }
}

std::shared_ptr<Material> Material::Make(std::string_view shaderName, glm::vec4 color) {
    auto shader = Shader::Find(shaderName);
    // Checked before the constructor would do so, while the name is at hand for the message.
    if (!shader) {
        throw PlatformError("There is no shader named \"" + std::string(shaderName) + "\"");
    }
    return std::make_shared<Material>(std::move(shader), color);
}

}  // namespace wf
