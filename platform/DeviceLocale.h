#pragma once

#include <string>
#include <vector>

namespace wf {

// The languages the phone's user has set, most preferred first, as the system names them
// (BCP 47 tags such as "pt-BR" or "fr"). A host without such a setting hands no service;
// the app then asks as it would on a phone that said nothing.
class DeviceLocale {
  public:
    virtual ~DeviceLocale() = default;
    virtual std::vector<std::string> PreferredLanguages() const = 0;
};

}  // namespace wf
