#pragma once

#include <string>
#include <string_view>

namespace wf {

class Button;
class SceneObject;
struct UiText;

// The story scene's menu of secondary controls ("Canvas/Menu"): hidden until the menu
// control ("Canvas/MenuButton") opens it; a press on one of its items, or anywhere
// around them, closes it again. The scene's parts add their items in turn; the menu's
// children are its items, in that order.
class StoryMenu {
  public:
    // The menu under `canvas`, made with its control on first use.
    static SceneObject& Of(SceneObject& canvas);
    // A control in the menu with a translated caption; pressing it also closes the menu.
    static Button& AddItem(SceneObject& canvas, const std::string& name, const UiText& caption,
                           std::string_view language);
};

}  // namespace wf
