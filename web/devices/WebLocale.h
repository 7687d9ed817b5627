#pragma once

#include <string>
#include <vector>

#include "platform/DeviceLocale.h"

namespace wf {

// The phone's languages as the browser reports them (navigator.languages, or
// navigator.language where only that exists), most preferred first. At most kMaxTags tags
// of at most kMaxTagLength characters each are taken; anything else is no language tag.
class WebLocale : public DeviceLocale {
  public:
    static constexpr int kMaxTags = 16;
    static constexpr int kMaxTagLength = 35;

    std::vector<std::string> PreferredLanguages() const override;
};

}  // namespace wf
