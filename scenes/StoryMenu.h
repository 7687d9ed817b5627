#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenes/SceneInstantiator.h"

namespace wf {

class SceneObject;
struct UiText;

// The story scene's menu of secondary controls ("Canvas/Menu"): hidden until the menu
// control ("Canvas/MenuButton") opens it; a press on one of its items, or anywhere
// around them, closes it again. The scene's parts describe their items as children of
// "Menu" (an existing node); the menu's children are its items, in that order.
class StoryMenu {
  public:
    // The menu under `canvas`, made with its control on first use.
    static SceneObject& Of(SceneObject& canvas);
    // A control in the menu with a translated caption; pressing it closes the menu, then
    // runs `onPress` (bindings on the item's Button, resolved from the scene root).
    static NodeDescription Item(const std::string& name, const UiText& caption,
                                std::string_view language, std::vector<NodeBinding> onPress);
};

}  // namespace wf
