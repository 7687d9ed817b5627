/*
 * Makes the menu in two stages. Of builds the live panel and its opening control at once, while
 * Item only returns a description, whose bindings take effect when the scene is instantiated.
 * Those bindings look up "Canvas/Menu", so the menu must exist by then.
 */
#include "scenes/StoryMenu.h"

#include "platform/Button.h"
#include "platform/Layers.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "scenes/UiText.h"

namespace wf {

SceneObject& StoryMenu::Of(SceneObject& canvas) {
    // Later calls get the same menu back, so no second panel or control is added.
    if (SceneObject* menu = canvas.FindChild("Menu")) {
        return *menu;
    }
    // The menu covers the screen, so that a press beside its items closes it.
    SceneObject& menu = canvas.AddChild("Menu");
    menu.SetLayer(Layers::kUI);
    auto& around = menu.AddComponent<Button>();
    around.color.a = 0.0f;
    const Ref<SceneObject> menuRef(menu);
    around.onPress.Add([menuRef] { menuRef->Hide(); });
    menu.Hide();

    SceneObject& open = canvas.AddChild("MenuButton");
    open.SetLayer(Layers::kUI);
    open.AddChild("Label").AddComponent<TextLabel>("\xE2\x98\xB0");  // ☰
    // Toggles on the menu's own shown flag, so a press while it is open hides it.
    open.AddComponent<Button>().onPress.Add(
        [menuRef] { menuRef->SetShown(!menuRef->ShownSelf()); });
    return menu;
}

NodeDescription StoryMenu::Item(const std::string& name, const UiText& caption,
                                std::string_view language, std::vector<NodeBinding> onPress) {
    NodeDescription item{.name = name, .layer = Layers::kUI};
    item.children.push_back({.name = "Label", .components = {caption.Label(language)}});
    // The item draws as its rect's fill; the button itself is invisible.
    item.components.push_back(With<Button>([](Button& button) { button.color.a = 0.0f; }));
    // Goes in before the caller's bindings, so that hiding the menu is registered ahead of their
    // press handlers.
    item.bindings.push_back(
        Link<Button, SceneObject>("Canvas/Menu", [](Button& b, SceneObject& menu) {
            b.onPress.Add([menuRef = Ref<SceneObject>(menu)] { menuRef->Hide(); });
        }));
    for (NodeBinding& binding : onPress) {
        item.bindings.push_back(std::move(binding));
    }
    return item;
}

}  // namespace wf
