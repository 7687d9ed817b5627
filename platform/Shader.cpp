#include "platform/Shader.h"

#include <map>

namespace wf {

namespace {
const std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& Registry() {
    static const auto registry = [] {
        std::map<std::string, std::shared_ptr<const Shader>, std::less<>> r;
        for (const auto& name : Shader::KnownNames()) {
            r.emplace(name, std::make_shared<Shader>(name));
        }
        return r;
    }();
    return registry;
}
}  // namespace

const std::vector<std::string>& Shader::KnownNames() {
    static const std::vector<std::string> names = {
        "Lit",                                  // default for primitives
        "Unlit/Color",                          // flat colour
        "Unlit/Transparent",                    // flat colour with alpha
        "Particles/Alpha Blended Premultiply",  // lines and markers over the camera image
        "AR/Occlusion",                         // writes depth only: hides what is behind
    };
    return names;
}

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    const auto& r = Registry();
    const auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

}  // namespace wf
