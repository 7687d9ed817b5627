/*
 * Checks a user's pick against the entries and announces only real changes.
 */
#include "platform/Dropdown.h"

#include "platform/Engine.h"

namespace wf {

std::string Dropdown::SelectedText() const {
    if (selected_ < 0 || static_cast<size_t>(selected_) >= options.size()) {
        return {};
    }
    return options[static_cast<size_t>(selected_)];
}

bool Dropdown::Pick(int index) {
    if (!IsActive() || index < 0 || static_cast<size_t>(index) >= options.size()) {
        return false;
    }
    // Picking the entry already selected is taken but fires nothing.
    const bool changed = index != selected_;
    // Stored before the event, so that handlers read the new selection.
    selected_ = index;
    if (changed) {
        onChange.Invoke(GetEngine().GetLog(), index);
    }
    return true;
}

}  // namespace wf
