#pragma once

#include <string>

#include "platform/AddressBar.h"

namespace wf {

// The page's address and history (web/js/router.js): each screen of the app is a fragment
// ("#/", "#/story/LIS03", "#/story/LIS03/menu"), a deeper screen a new history entry, so
// that the browser's Back goes to the screen beneath. Sharing uses the browser's share
// sheet (Web Share) and copies the link where there is none.
class WebAddressBar : public AddressBar {
  public:
    void Show(const std::string& address) override;
    void Share(const std::string& address, const std::string& title,
               const std::string& copiedNote) override;
};

}  // namespace wf
