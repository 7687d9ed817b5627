#pragma once

#include <string>

namespace wf {

// A key-value store of text preferences that outlives the app's runs.
class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    // A key that was never written reads as empty text.
    virtual std::string GetString(const std::string& key) const = 0;
    // Stores the value; a store that keeps a file writes it through at once.
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

}  // namespace wf
