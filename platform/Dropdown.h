#pragma once

#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Widget.h"

namespace wf {

// A dropdown: entries, a selected index and an event fired when the user picks an entry.
// Setting the index from code does not fire the event.
class Dropdown : public Widget {
  public:
    std::vector<std::string> options;
    Event<int> onChange;

    int SelectedIndex() const { return selected_; }
    // From code: any index is kept, also one that names no entry (-1 shows nothing).
    void SetSelectedIndex(int index) { selected_ = index; }
    // The entry shown, or empty text when the index names none.
    std::string SelectedText() const;
    // The user picks an entry: the selection changes and the event fires, as long as
    // the dropdown is active and the index names an entry. Returns whether it was taken.
    bool Pick(int index);

  private:
    int selected_ = 0;
};

}  // namespace wf
