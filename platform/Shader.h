#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// A shader the renderer knows by name. The set is fixed: materials pick one by name
// and an unknown name is an error rather than a silent fallback.
class Shader {
  public:
    explicit Shader(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    // The shader with this name, or nullptr.
    static std::shared_ptr<const Shader> Find(std::string_view name);
    static const std::vector<std::string>& KnownNames();

  private:
    std::string name_;
};

}  // namespace wf
