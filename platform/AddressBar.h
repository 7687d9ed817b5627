#pragma once

#include <string>

namespace wf {

// The host's address of the screen the traveller is on, for a host that has one (a
// browser's address bar and history). Addresses are paths without a leading slash: ""
// the stories list, "story/LIS03" a story, "story/LIS03/menu" a panel over it. The app
// reports each change; the host goes back through them with the app's own controls
// (ScreenAddress::GoTo). A host without addresses provides none and the app reports
// nothing.
class AddressBar {
  public:
    virtual ~AddressBar() = default;

    // The screen changed to `address`.
    virtual void Show(const std::string& address) = 0;
    // Hands the link of `address` to the traveller's share sheet with `title` as its
    // title, or copies the link where there is none and says `copiedNote`.
    virtual void Share(const std::string& address, const std::string& title,
                       const std::string& copiedNote) = 0;
};

}  // namespace wf
